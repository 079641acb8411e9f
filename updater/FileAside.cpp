/*
 * Renames files to numbered aside names and later deletes them by matching those names.
 */
#include "FileAside.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QLatin1String AsideSuffix(".~old");

} // namespace

bool replacingNeedsMoveAside() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

bool isLeftAside(const QString& fileName) {
    // Matches ".~old" plus optional digits at the very end. "app.exe.~old2" matches,
    // "app.~old.exe" does not.
    static const QRegularExpression aside(QStringLiteral("\\.~old[0-9]*$"));
    return aside.match(fileName).hasMatch();
}

QString moveAside(const QString& path) {
    QString aside = path + AsideSuffix;
    // Tries NAME.~old, then NAME.~old2, NAME.~old3 and so on. A dangling link counts as taken,
    // because exists() follows links.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + AsideSuffix + QString::number(n);
    return QFile::rename(path, aside) ? aside : QString();
}

int removeLeftAside(const QString& folder) {
    int left = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the file name is matched, and each file that cannot be removed now is counted.
        if (isLeftAside(it.fileName()) && !QFile::remove(path))
            ++left;
    }
    return left;
}
