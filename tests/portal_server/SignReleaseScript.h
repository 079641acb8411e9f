// The release signing script of the updater (updater/sign-release.sh), run as the portal's start
// script runs it: to make a key pair and to sign files.
#pragma once

#include <QByteArray>
#include <QString>

namespace signrelease {

// Makes a new private key file; returns the public key as 64 hex digits, or nothing on failure.
QByteArray newKey(const QString& keyFile);
// Writes file + ".sig"; false when the script fails.
bool sign(const QString& keyFile, const QString& file);

} // namespace signrelease
