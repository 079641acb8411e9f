// The real updater program run by a test: copied into a folder of its own (where it saves its
// downloads), with its settings in a private configuration folder that holds only the release
// public key it is to trust. Ended on destruction when it still runs.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class UpdaterRun {
public:
    // folder must not exist yet; publicKeyHex is written as the setting Updater/PublicKey.
    UpdaterRun(const QString& folder, const QByteArray& publicKeyHex);
    ~UpdaterRun();
    UpdaterRun(const UpdaterRun&) = delete;
    UpdaterRun& operator=(const UpdaterRun&) = delete;

    // Prepares the folders and starts the program; false (and *error) when that fails.
    bool start(const QStringList& arguments, QString* error);
    // Whether the program ended by itself within the time.
    bool waitForExit(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // The files in the program's folder besides the program itself.
    QStringList downloads() const;
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    QByteArray m_publicKeyHex;
    QProcess m_process;
};
