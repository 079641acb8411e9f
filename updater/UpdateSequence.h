#pragma once

#include "CommandLine.h"
#include "UpdateLimits.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class HttpGet;
class QNetworkAccessManager;

// The updater's work, step by step: end the named process, download the file, check it against
// its signed manifest (ReleaseManifest.h), unpack it when asked, open the requested file when it
// is the verified download or came out of it, and ask to end. Every step reports
// what it does through message(); the window writes these lines to its log.
class UpdateSequence : public QObject {
    Q_OBJECT
public:
    // Opens a file with the desktop's default handler, the working folder given.
    using FileOpener = std::function<void(const QString& filePath, const QString& workingFolder)>;

    static constexpr int DefaultKillInterval = 1000;
    static constexpr int DefaultGiveUpInterval = 20000;

    // programFolder: the installed program's folder, where archives are unpacked; downloads go there
    // too unless setDownloadFolder() names another folder.
    // publicKey: raw Ed25519 key the downloads are checked against (see ReleaseKey.h).
    UpdateSequence(const UpdaterOptions& options, const QString& programFolder, const QByteArray& publicKey,
                   QObject* parent = nullptr);
    ~UpdateSequence() override;

    // Intervals of the kill loop: a try every killInterval ms, given up after giveUpInterval ms.
    void setKillIntervals(int killInterval, int giveUpInterval);
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }
    void setLimits(const UpdateLimits& limits) { m_limits = limits; }
    // Where downloads are saved (and a downloaded file to open is looked for).
    void setDownloadFolder(const QString& folder);

    const UpdaterOptions& options() const { return m_options; }
    QString programFolder() const { return m_programFolder; }
    QString downloadFolder() const { return m_downloadFolder; }

    // Begins: the kill loop when a process name was given, else the download.
    void start();

    void StartDownload();
    void AfterDownload();

    // The download URL's last "/"-separated segment.
    static QString lastUrlSegment(const QString& url);

signals:
    void message(const QString& text);
    // Emitted when the work has come to an end, successfully or not.
    void finished(bool success);
    // The exit flag asks the updater to end after the open step.
    void exitRequested();
    void diskFull();

private:
    void killTimerTimer();
    void failtimerTimer();
    void stopTimers();
    HttpGet* startGet(void (UpdateSequence::*handler)(bool));
    void downloadFinished(bool ok);
    void manifestFinished(bool ok);
    void signatureFinished(bool ok);
    void signatureFailed();
    void dropDownload();
    // The version the requested names carry ("Domarix_<version>_setup.exe" as the file to open,
    // else as the URL's file); empty when neither says.
    QString requestedVersion() const;
    // Whether the path is the verified download or a file unpacked from it.
    bool isVerified(const QString& path) const;
    void stop(bool success);

    UpdaterOptions m_options;
    QString m_programFolder;
    QString m_downloadFolder;
    QByteArray m_publicKey;
    FileOpener m_opener;
    QTimer killTimer;
    QTimer failtimer;
    QNetworkAccessManager* m_network;
    QPointer<HttpGet> m_get;
    QString m_targetPath;
    QString m_partPath;
    QByteArray m_manifest;
    QStringList m_verified;
    UpdateLimits m_limits;
};

// Opens a file with the desktop's default handler from the working folder.
void openWithDesktop(const QString& filePath, const QString& workingFolder);
