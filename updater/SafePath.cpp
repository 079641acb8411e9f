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

} // namespace

bool isSafeRelativeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        startsWithDriveLetter(name))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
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
