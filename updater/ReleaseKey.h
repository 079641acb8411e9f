#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// The Ed25519 public key that release files are checked against.
//
// It is the setting "PublicKey" in group "Updater" of the Domarix settings, written as hex (64
// digits) or base64 of the raw 32-byte key. On Windows only the machine's settings count
// (HKLM\Software\Velmont\Domarix\Updater, which only an administrator can change, as the setup it
// approves runs elevated); elsewhere the user's settings of QSettings("Velmont", "Domarix"). Without
// the setting the built-in key below is used; the matching private key is kept by whoever
// publishes releases, never in the sources.

// The raw 32 bytes of the built-in release key.
QByteArray builtInReleaseKey();

// The raw key from its hex or base64 text; empty when the text is neither or has the wrong length.
QByteArray parsePublicKey(const QString& text);

// Where the setting is read: QSettings::SystemScope on Windows, QSettings::UserScope elsewhere.
QSettings::Scope releaseKeyScope();

// The key in effect: the setting when present (empty when it can't be read, so that nothing
// verifies), otherwise the built-in key.
QByteArray releasePublicKey();
