/*
 * Runs the updater binary under test in a private layout built from one folder path. The program
 * goes into the folder itself, its settings into folder-config, its data into folder-data, and a
 * recording xdg-open script into folder-bin. start writes the settings file holding the public key
 * and the extra settings, puts folder-bin first on PATH, removes the proxy variables and applies
 * the extra variables last. start must come before the wait methods: waitForWorkEnd runs the event
 * loop while collecting standard error, and opened reads back the script's log, turning each path
 * into a program-relative or download-relative form.
 */
#include "UpdaterRun.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

UpdaterRun::UpdaterRun(const QString& folder, const QByteArray& publicKeyHex)
    : m_folder(folder), m_publicKeyHex(publicKeyHex) {}

// A still-running program is killed, and up to five seconds are given for it to end, so the
// QProcess is not destroyed while its process runs.
UpdaterRun::~UpdaterRun() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool UpdaterRun::start(const QStringList& arguments, QString* error) {
    const QString program = m_folder + QStringLiteral("/updater");
    // An updater already in the folder is an error, so a program left by an earlier run is never
    // reused. The copy comes from the build-time UPDATER_BIN path and gets execute rights for the
    // owner only.
    if (QFileInfo::exists(program) || !QDir().mkpath(m_folder) ||
        !QFile::copy(QStringLiteral(UPDATER_BIN), program) ||
        !QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot put the updater into ") + m_folder;
        return false;
    }
    // The sibling folders take the folder path as their prefix: /tmp/run gives /tmp/run-config,
    // /tmp/run-data and /tmp/run-bin.
    const QString config = m_folder + QStringLiteral("-config");
    QFile settings(config + QStringLiteral("/Velmont/Domarix.conf"));
    if (!QDir().mkpath(config + QStringLiteral("/Velmont")) || !settings.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the settings in ") + config;
        return false;
    }
    // The PublicKey line opens the [Updater] group, and the lines given to setSettings follow it
    // unchanged.
    settings.write("[Updater]\nPublicKey=" + m_publicKeyHex + "\n" + m_settings);
    settings.close();

    const QString bin = m_folder + QStringLiteral("-bin");
    QFile opener(bin + QStringLiteral("/xdg-open"));
    if (!QDir().mkpath(bin) || !opener.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the opener in ") + bin;
        return false;
    }
    // The script appends its first argument and a line break to its own path plus ".log". opened()
    // reads that file back as xdg-open.log.
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$0.log\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder + QStringLiteral("-data"));
    // The offscreen platform lets the Qt program run with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The bin folder comes first, so the recording xdg-open is found before the desktop's own.
    environment.insert(QStringLiteral("PATH"), bin + u':' + environment.value(QStringLiteral("PATH")));
    // Loopback traffic only: no proxy of the desktop in between.
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.remove(QString::fromLatin1(proxy));
    // Variables from setVariable are applied last, so they override everything set above, PATH
    // included.
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folder);
    // Standard output is forwarded to the test's own output, while standard error stays readable
    // so that waitForWorkEnd can look for the end marker.
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process.setReadChannel(QProcess::StandardError);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("the updater did not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

bool UpdaterRun::waitForWorkEnd(int timeoutMs) {
    // The test's own servers answer the program meanwhile: the event loop runs.
    QEventLoop loop;
    // New standard error is moved into m_errors, and echoed to the test's stderr, before the
    // search. A marker split across two reads is therefore still found in the collected text.
    const auto ended = [this] {
        const QByteArray more = m_process.readAllStandardError();
        std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
        m_errors += more;
        return m_errors.contains("updater: work ended") || m_process.state() == QProcess::NotRunning;
    };
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &loop, [&] {
        if (ended())
            loop.quit();
    });
    // When the process finishes, the loop ends as well; the final ended() call then sees
    // NotRunning.
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The check runs first so there is no wait when the marker arrived during an earlier call;
    // after the loop ends, the last ended() call decides the result.
    if (!ended())
        loop.exec();
    return ended();
}

bool UpdaterRun::waitForExit(int timeoutMs) {
    // A crash gives false even when the process ended in time.
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit;
}

QString UpdaterRun::downloadFolder() const {
    return m_folder + QStringLiteral("-data/Velmont/Domarix/Updates");
}

QStringList UpdaterRun::downloads() const {
    // Hidden and system files are listed too, so nothing the program saves is missed. Directory
    // entries are not requested.
    return QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList UpdaterRun::opened() const {
    QFile log(m_folder + QStringLiteral("-bin/xdg-open.log"));
    QStringList paths;
    if (!log.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QString path = QString::fromLocal8Bit(line);
        // A path outside the download folder comes out relative with a leading "..", and is then
        // made relative to the program folder instead. For example, <download folder>/a.zip gives
        // downloads/a.zip, while <folder>/readme.txt gives readme.txt.
        const QString downloaded = QDir(downloadFolder()).relativeFilePath(path);
        paths.append(downloaded.startsWith(QLatin1String("..")) ? QDir(m_folder).relativeFilePath(path)
                                                                : QStringLiteral("downloads/") + downloaded);
    }
    return paths;
}
