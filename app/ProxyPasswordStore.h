#pragma once

#include <QString>

// The proxy password lives in the system's credential store (Windows' Credential Manager; elsewhere
// through QtKeychain, the Secret Service), never in the settings.
// When no store is reachable the password is simply not kept: reading gives an empty text.
namespace ProxyPasswordStore {

// The store's service name; "Domarix" unless a test chooses its own.
QString serviceName();
void setServiceName(const QString& name);

// The stored password; empty when there is none or no store is reachable.
QString read();
// Stores the password (an empty one removes the entry). Returns whether the store took it.
bool write(const QString& password);

} // namespace ProxyPasswordStore
