/*
 * Compares process file names with a given program name, appending ".exe" where needed; the
 * platform's rule is picked at compile time.
 */
#include "ProcessNames.h"

namespace {

const QLatin1String ExeExtension(".exe");

} // namespace

QString normalizedExeName(const QString& name) {
    // For example, "app" becomes "app.exe", while "app.exe" stays as it is.
    return name.endsWith(ExeExtension, Qt::CaseSensitive) ? name : name + ExeExtension;
}

bool exeFileNameMatches(const QString& exeFileName, const QString& name) {
    return exeFileName.compare(normalizedExeName(name), Qt::CaseInsensitive) == 0;
}

bool extensionlessFileNameMatches(const QString& fileName, const QString& name) {
    const QString wanted = normalizedExeName(name);
    // The second test lets a native file named "app" match the name "app" or "app.exe", because
    // "app" plus ".exe" equals the wanted name.
    return fileName.compare(wanted, Qt::CaseInsensitive) == 0 ||
           (fileName + ExeExtension).compare(wanted, Qt::CaseInsensitive) == 0;
}

bool processNameMatches(const QString& processFileName, const QString& name) {
#ifdef Q_OS_WIN
    return exeFileNameMatches(processFileName, name);
#else
    return extensionlessFileNameMatches(processFileName, name);
#endif
}
