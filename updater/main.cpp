#include "CommandLine.h"
#include "ReleaseKey.h"
#include "Unit1.h"
#include "UpdateLimits.h"
#include "UpdateSequence.h"
#include "UpdaterFolders.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    QApplication app(argc, argv);
    // Windows keeps the full Unicode command line; Qt reads it from there.
    const QStringList arguments = QCoreApplication::arguments();
#else
    // Taken before Qt removes the options it knows from argv, so positions stay as given.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QApplication app(argc, argv);
#endif
    const QString programFolder = updaterProgramFolder();
    if (runsFromCopyOnThisPlatform() && !runsAsCopy()) {
        // Hands over to a copy in the user's folder, so that an update can replace this program's
        // own files; runs on by itself when the copy can't be made or started.
        const QString copy =
            copyUpdaterProgram(QCoreApplication::applicationFilePath(), updaterUserFolder() + "/Updater");
        if (!copy.isEmpty() && startUpdaterCopy(copy, arguments.mid(1), programFolder))
            return 0;
    }
    // Downloads go through the proxy the desktop is set up with, as other programs' do.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    UpdateSequence sequence(parseCommandLine(arguments), programFolder, releasePublicKey());
    sequence.setLimits(updateLimitsFromSettings());
    const QString downloads = updaterDownloadFolder();
    if (!downloads.isEmpty())
        sequence.setDownloadFolder(downloads);
    // An update that failed ends the program with a non-zero code, whenever the window closes.
    bool failed = false;
    QObject::connect(&sequence, &UpdateSequence::finished, [&failed](bool success) { failed = !success; });
    // The log also goes to standard error, for whoever started the updater; its last line tells
    // that the work has ended (written once the events of that end have been handled, so a run
    // that ends the program has ended it by then).
    QObject::connect(&sequence, &UpdateSequence::message, [](const QString& line) {
        std::fprintf(stderr, "updater: %s\n", line.toLocal8Bit().constData());
    });
    QObject::connect(&sequence, &UpdateSequence::finished, [](bool success) {
        QTimer::singleShot(0, [success] {
            std::fprintf(stderr, "updater: work ended, %s\n", success ? "done" : "failed");
            std::fflush(stderr);
        });
    });
    TForm1 form(&sequence);
    form.show();
    QTimer::singleShot(0, &sequence, &UpdateSequence::start);
    const int code = app.exec();
    return failed ? 1 : code;
}
