/*
 * Installs Qt's Russian base translations, trying the folder beside the program before Qt's own
 * translations folder and stopping at the first one that loads and installs.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslations(QCoreApplication& app) {
    const QStringList folders{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(&app);
        // "qtbase" holds the widgets' and dialogs' texts.
        if (translator->load(QStringLiteral("qtbase_ru"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        // A translator that failed is deleted here, so that it does not stay with the application
        // as a parent.
        delete translator;
    }
    return false;
}
