#pragma once

#include <QString>

// The sign-in dialog's stored values: QSettings("Velmont", "Domarix"), group "Connect" — on
// Windows the registry key HKCU\Software\Velmont\Domarix\Connect. The proxy password is kept in
// the credential store (ProxyPasswordStore), not here; the user's portal password is never kept.
struct TConnectSettings {
    QString UserLog;
    bool PUsed = false;
    QString PHost = QStringLiteral("localhost");
    QString PPort; // the port field's text; empty when nothing is known
    QString PLogin;
    QString PPass;
};

// Reads the stored values into `s`. Returns false and leaves `s` as it is when nothing was ever
// stored. A missing text value reads as empty; a missing PUsed or PPort leaves that field as it is.
bool ReadConnectSettings(TConnectSettings& s);

// Writes all values (the port field's integer value, 0 when it is empty). The proxy password goes
// to the credential store; any copy in the settings file from an older version is removed.
// Returns false when the proxy password could not be kept (no credential store reachable).
bool WriteConnectSettings(const TConnectSettings& s);

// The integer value of a whole-number field: 0 when it is empty or not a number.
qint32 PortFieldValue(const QString& text);
