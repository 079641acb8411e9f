#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The signed description of one release file, published beside it as FILE.manifest (signature in
// FILE.manifest.sig). It binds the file's bytes to its name and version, so that a genuine but
// different release can't pass for the one asked for. Text, one "key=value" a line:
//
//   name=Domarix_1.0.5.0_setup.exe
//   version=1.0.5.0
//   sha256=<64 hex digits of the file's SHA-256>
//
// Each of the three keys must appear exactly once; other keys are ignored.
struct ReleaseManifest {
    QString name;
    QString version;
    QByteArray sha256; // raw 32 bytes
};

// The manifest in the text, or nothing when the text is not a complete manifest.
std::optional<ReleaseManifest> parseReleaseManifest(const QByteArray& text);

// The version in a setup name of the form "Domarix_<version>_setup.exe" (the name the main program
// asks for), or an empty text for any other name.
QString versionOfSetupName(const QString& name);

// The SHA-256 of a file's contents; empty when it can't be read.
QByteArray fileSha256(const QString& filePath);
