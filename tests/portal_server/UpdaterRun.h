// The real updater program run by a test: copied into a folder of its own (the program folder,
// where archives are unpacked), with a private user data folder (where it saves its downloads) and
// its settings in a private configuration folder that holds the release public key it is to
// trust and any other updater settings given. Files it opens with the desktop's
// opener are recorded instead of opened (a stand-in "xdg-open" comes first in its PATH). Ended on
// destruction when it still runs.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

class UpdaterRun {
public:
    // folder may hold files already, but no updater; publicKeyHex is written as the setting
    // Updater/PublicKey.
    UpdaterRun(const QString& folder, const QByteArray& publicKeyHex);
    ~UpdaterRun();
    UpdaterRun(const UpdaterRun&) = delete;
    UpdaterRun& operator=(const UpdaterRun&) = delete;

    // More lines of the settings group Updater ("Key=value\n").
    void setSettings(const QByteArray& lines) { m_settings = lines; }
    // An environment variable more for the program.
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }
    // Prepares the folders and starts the program; false (and *error) when that fails.
    bool start(const QStringList& arguments, QString* error);
    // Whether the program ended by itself within the time.
    bool waitForExit(int timeoutMs);
    // Waits until the program has reported the end of its work (on standard error) or has ended;
    // false when neither happened within the time.
    bool waitForWorkEnd(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // The files in the download folder.
    QStringList downloads() const;
    // The program folder.
    QString folder() const { return m_folder; }
    // The per-user folder the program saves its downloads in.
    QString downloadFolder() const;
    // The files the program asked the desktop to open, as paths relative to the program folder, or
    // for a file in the download folder "downloads/" and the path relative to that.
    QStringList opened() const;

private:
    QString m_folder;
    QByteArray m_publicKeyHex;
    QByteArray m_settings;
    QMap<QString, QString> m_variables;
    QProcess m_process;
    QByteArray m_errors; // what the program wrote to standard error so far
};
