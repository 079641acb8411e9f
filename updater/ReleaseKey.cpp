#include "ReleaseKey.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

constexpr qsizetype KeySize = 32;

// Public half of the release signing key.
const char BuiltInKeyHex[] = "19e2661693d26543ce40552ea3fcc2853629787c94177c325416a265ca1f7c05";

} // namespace

QByteArray builtInReleaseKey() {
    return QByteArray::fromHex(BuiltInKeyHex);
}

QByteArray parsePublicKey(const QString& text) {
    const QString trimmed = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex.match(trimmed).hasMatch())
        return QByteArray::fromHex(trimmed.toLatin1());
    const auto decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == KeySize)
        return decoded.decoded;
    return QByteArray();
}

QSettings::Scope releaseKeyScope() {
#ifdef Q_OS_WIN
    // What the key approves runs elevated, so a standard user must not be able to change it: only
    // the machine's part of the registry (HKLM), never the user's own (HKCU).
    return QSettings::SystemScope;
#else
    return QSettings::UserScope;
#endif
}

QByteArray releasePublicKey() {
    QSettings settings(QSettings::NativeFormat, releaseKeyScope(), QStringLiteral("Velmont"),
                       QStringLiteral("Domarix"));
    settings.beginGroup(QStringLiteral("Updater"));
    const QVariant value = settings.value(QStringLiteral("PublicKey"));
    if (!value.isValid())
        return builtInReleaseKey();
    return parsePublicKey(value.toString());
}
