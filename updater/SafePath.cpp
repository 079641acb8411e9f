#include "SafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool startsWithDriveLetter(const QString& name) {
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

bool isInside(const QString& folder, const QString& path) {
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(base);
}

// The canonical path of the deepest part of the path that exists on disk.
QString canonicalExistingPart(QString path) {
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            return info.canonicalFilePath();
        const QString parent = info.path();
        if (parent == path)
            break;
        path = parent;
    }
    return QString();
}

// Whether Windows would not take a part of a path as the file of that name: a device name (CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM1–COM9, LPT1–LPT9, the superscript digits too) with or without
// an extension, or a part ending in a dot or a space, which Windows drops. "." (this folder) is no
// such part.
bool isReservedOnWindows(const QString& part) {
    if (part.isEmpty() || part == QLatin1String("."))
        return false;
    if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
        return true;
    // The device is named by what comes before the first dot, blanks before it not counting.
    QString stem = part.left(part.indexOf(QLatin1Char('.')));
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList devices = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                        QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(stem))
        return true;
    if (stem.size() != 4 || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar digit = stem.at(3);
    return (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0x00B9) ||
           digit == QChar(0x00B2) || digit == QChar(0x00B3);
}

} // namespace

bool isSafeRelativeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        startsWithDriveLetter(name))
        return false;
    for (const QChar c : name) {
        // A colon names a drive or, after a file name, one of its alternate data streams; the
        // others are wildcards, redirections and quotes no Windows file name may hold.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u":<>\"|?*").contains(c))
            return false;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || isReservedOnWindows(part))
            return false;
    }
    // The name has to reach a file or folder below the base, not the base itself.
    const QString cleaned = QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return !cleaned.isEmpty() && cleaned != QLatin1String(".");
}

QString resolveInside(const QString& folder, const QString& name) {
    if (!isSafeRelativeName(name) || folder.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!isInside(base, path))
        return QString();
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString existing = canonicalExistingPart(path);
    if (canonicalBase.isEmpty() || existing.isEmpty())
        return QString();
    if (existing != canonicalBase && !isInside(canonicalBase, existing))
        return QString();
    return path;
}
