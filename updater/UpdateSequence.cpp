/*
 * Runs one update as a chain of steps driven by signals. If a kill name is given, repeated kill
 * timer ticks come first, with a give-up deadline. The download then lands in a .part file, after
 * which its manifest and the manifest's signature are fetched in turn. Only one HttpGet is active
 * at a time; m_get holds it, and each request names the handler that runs next. A verified file
 * takes the target name and may be unpacked and opened. Each path ends by emitting finished with
 * the outcome.
 */
#include "UpdateSequence.h"

#include "FileAside.h"
#include "HttpGet.h"
#include "ProcessControl.h"
#include "ProcessNames.h"
#include "ReleaseManifest.h"
#include "SafePath.h"
#include "SignatureCheck.h"
#include "ZipExtractor.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace {

// A manifest is a few short lines and a signature 64 bytes; anything much larger is neither.
constexpr qint64 MaxManifestBytes = 4096;

// The suffixes are appended to the download URL: URL.manifest and then URL.manifest.sig.
const QLatin1String PartSuffix(".part");
const QLatin1String ManifestSuffix(".manifest");
const QLatin1String SignatureSuffix(".sig");

} // namespace

void openWithDesktop(const QString& filePath, const QString& workingFolder) {
    // The current folder of the updater itself is changed, so whatever the opener starts begins in
    // that folder.
    QDir::setCurrent(workingFolder);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(filePath)))
        return;
#ifndef Q_OS_WIN
    // Without a desktop integration (no platform services) the desktop's own opener is asked.
    QProcess::startDetached(QStringLiteral("xdg-open"), {filePath}, workingFolder);
#endif
}

UpdateSequence::UpdateSequence(const UpdaterOptions& options, const QString& programFolder,
                               const QByteArray& publicKey, QObject* parent)
    : QObject(parent), m_options(options), m_programFolder(programFolder), m_publicKey(publicKey),
      m_opener(openWithDesktop), killTimer(this), failtimer(this),
      m_network(new QNetworkAccessManager(this)) {
    // A trailing slash lets later code join names by plain concatenation.
    if (!m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
    // Downloads go to the program folder unless setDownloadFolder is called before start.
    m_downloadFolder = m_programFolder;
    killTimer.setObjectName(QStringLiteral("killTimer"));
    killTimer.setInterval(DefaultKillInterval);
    failtimer.setObjectName(QStringLiteral("failtimer"));
    failtimer.setInterval(DefaultGiveUpInterval);
    // failtimer fires once as the deadline for the kill loop; killTimer repeats until it is
    // stopped.
    failtimer.setSingleShot(true);
    connect(&killTimer, &QTimer::timeout, this, &UpdateSequence::killTimerTimer);
    connect(&failtimer, &QTimer::timeout, this, &UpdateSequence::failtimerTimer);
}

UpdateSequence::~UpdateSequence() {
    // Deleting m_get here ends any request still running. A .part file that was never renamed is
    // removed as well.
    delete m_get;
    if (!m_partPath.isEmpty())
        QFile::remove(m_partPath);
}

void UpdateSequence::setDownloadFolder(const QString& folder) {
    m_downloadFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void UpdateSequence::setKillIntervals(int killInterval, int giveUpInterval) {
    killTimer.setInterval(killInterval);
    failtimer.setInterval(giveUpInterval);
}

QString UpdateSequence::lastUrlSegment(const QString& url) {
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

void UpdateSequence::start() {
    if (!m_options.killName.isEmpty()) {
        emit message(QStringLiteral("Killing: ") + m_options.killName);
        // The first kill attempt happens one kill interval after start, not at once.
        killTimer.start();
        failtimer.start();
    } else {
        StartDownload();
    }
}

void UpdateSequence::stopTimers() {
    killTimer.stop();
    failtimer.stop();
}

void UpdateSequence::killTimerTimer() {
    const QString& name = m_options.killName;
    // Each tick ends at most one matching process and returns. A later tick moves on to the
    // download only once no process matches.
    for (const ProcessEntry& process : runningProcesses()) {
        if (processNameMatches(process.fileName, name)) {
            endProcess(process.pid);
            emit message(QStringLiteral("Killing: ") + name);
            return;
        }
    }
    // This message also appears when no matching process was running in the first place.
    emit message(QStringLiteral("Process ") + name + QStringLiteral(" killed"));
    stopTimers();
    StartDownload();
}

void UpdateSequence::failtimerTimer() {
    // Reached only when the deadline passes while the kill loop is still running; both timers are
    // stopped, so no download follows.
    emit message(QStringLiteral("Error can't kill process ") + m_options.killName);
    emit message(QStringLiteral("Updating stopped..."));
    stopTimers();
    stop(false);
}

void UpdateSequence::stop(bool success) {
    emit finished(success);
}

void UpdateSequence::StartDownload() {
    // Without a URL there is nothing to fetch, and the run counts as a success.
    if (m_options.url.isEmpty()) {
        stop(true);
        return;
    }
    const QString segment = lastUrlSegment(m_options.url);
    // The target defaults to the URL's last segment; either way it must resolve inside the
    // download folder.
    const QString target = m_options.target.isEmpty() ? segment : m_options.target;
    m_targetPath = resolveInside(m_downloadFolder, target);
    if (m_targetPath.isEmpty()) {
        emit message(QStringLiteral("Refused file name: ") + target);
        stop(false);
        return;
    }
    emit message(QStringLiteral("Downloading: ") + segment);

    // The download lands beside the target and takes its name only once it is verified.
    removeLeftAside(m_downloadFolder);
    // For example, the target ".../b.zip" is fetched into ".../b.zip.part".
    m_partPath = m_targetPath + PartSuffix;
    HttpGet* get = startGet(&UpdateSequence::downloadFinished);
    get->setSizeLimit(m_limits.downloadBytes);
    get->startToFile(QUrl(m_options.url), m_partPath);
}

HttpGet* UpdateSequence::startGet(void (UpdateSequence::*handler)(bool)) {
    // The new object replaces m_get; the previous one was already handed to deleteLater by its
    // handler.
    m_get = new HttpGet(m_network, this);
    m_get->setTimeLimit(m_limits.downloadTimeMs);
    connect(m_get, &HttpGet::finished, this, handler);
    return m_get;
}

void UpdateSequence::dropDownload() {
    QFile::remove(m_partPath);
    m_partPath.clear();
}

void UpdateSequence::downloadFinished(bool ok) {
    // deleteLater keeps the object alive until control returns to the event loop, so failureReason
    // can still be read below.
    m_get->deleteLater();
    if (!ok) {
        dropDownload();
        emit message(QStringLiteral("Download error: ") + m_get->failureReason());
        stop(false);
        return;
    }
    emit message(QStringLiteral("File downloaded"));
    startGet(&UpdateSequence::manifestFinished)
        ->startToMemory(QUrl(m_options.url + ManifestSuffix), MaxManifestBytes);
}

void UpdateSequence::manifestFinished(bool ok) {
    // The body is copied out before the request object goes away. A failed fetch also drops the
    // download.
    m_manifest = m_get->data();
    m_get->deleteLater();
    if (!ok) {
        signatureFailed();
        return;
    }
    startGet(&UpdateSequence::signatureFinished)
        ->startToMemory(QUrl(m_options.url + ManifestSuffix + SignatureSuffix), MaxManifestBytes);
}

void UpdateSequence::signatureFailed() {
    dropDownload();
    emit message(QStringLiteral("Signature check failed"));
    stop(false);
}

QString UpdateSequence::requestedVersion() const {
    const QString fromOpenFile = versionOfSetupName(m_options.openFile);
    // The version comes from openFile when it is a setup name, otherwise from the URL's last
    // segment; when neither is one, the version is left empty.
    return fromOpenFile.isEmpty() ? versionOfSetupName(lastUrlSegment(m_options.url)) : fromOpenFile;
}

void UpdateSequence::signatureFinished(bool ok) {
    const QByteArray signature = m_get->data();
    m_get->deleteLater();
    // The manifest is parsed only when the signature covers its exact bytes; a failed fetch never
    // reaches the check.
    const std::optional<ReleaseManifest> manifest = ok && verifyEd25519(m_publicKey, m_manifest, signature)
                                                        ? parseReleaseManifest(m_manifest)
                                                        : std::nullopt;
    // The hash is taken of the .part file, so the very bytes that were downloaded are the ones
    // checked.
    if (!manifest || fileSha256(m_partPath) != manifest->sha256) {
        signatureFailed();
        return;
    }
    // A genuine release, but is it the one asked for? Its name must be the requested file's, and
    // its version the one the requested names carry.
    const QString version = requestedVersion();
    // For a URL ending "/X_2.1_setup.exe", the manifest must name "X_2.1_setup.exe" and carry
    // version "2.1". An empty requested version skips only the version test.
    if (manifest->name != lastUrlSegment(m_options.url) ||
        (!version.isEmpty() && manifest->version != version)) {
        dropDownload();
        emit message(QStringLiteral("Wrong release: ") + manifest->name + QStringLiteral(", version ") +
                     manifest->version);
        stop(false);
        return;
    }
    // An earlier download of that name still in use (a setup still running) is moved aside.
    if (!QFile::remove(m_targetPath) && QFileInfo::exists(m_targetPath))
        moveAside(m_targetPath);
    // The rename fails while a file still sits at the target path.
    const bool renamed = QFile::rename(m_partPath, m_targetPath);
    if (!renamed) {
        dropDownload();
        emit message(QStringLiteral("Can't write ") + QFileInfo(m_targetPath).fileName());
        stop(false);
        return;
    }
    // Clearing the path keeps the destructor from deleting the renamed, verified file.
    m_partPath.clear();
    // At this point only the downloaded file itself may be opened.
    m_verified = QStringList{m_targetPath};
    emit message(QStringLiteral("Signature verified"));
    AfterDownload();
}

void UpdateSequence::AfterDownload() {
    // The file to open is the download itself, or one unpacked from it into the program folder.
    QString openFolder = m_downloadFolder;
    // Unpacking needs both the flag and a URL ending in ".zip" in any letter case.
    if (m_options.unzipFlag && m_options.url.toLower().endsWith(QLatin1String(".zip"))) {
        openFolder = m_programFolder;
        emit message(QStringLiteral("ZIP Downloaded, unpacking.."));
        ZipExtractor extractor;
        extractor.setSizeLimit(m_limits.unpackedBytes);
        connect(&extractor, &ZipExtractor::fileExtracted, this,
                [this](const QString& name) { emit message(QStringLiteral("unp: ") + name); });
        connect(&extractor, &ZipExtractor::entryRefused, this, [this](const QString& name) {
            emit message(QStringLiteral("Refused archive entry: ") + name);
        });
        connect(&extractor, &ZipExtractor::fileFailed, this,
                [this](const QString& name) { emit message(QStringLiteral("Can't unpack: ") + name); });
        connect(&extractor, &ZipExtractor::sizeLimitExceeded, this,
                [this] { emit message(QStringLiteral("Archive too large to unpack")); });
        connect(&extractor, &ZipExtractor::diskFull, this, &UpdateSequence::diskFull);
        const bool unpacked = extractor.extract(m_targetPath, m_programFolder);
        // The archive is removed whether or not unpacking succeeded.
        QFile::remove(m_targetPath);
        // Only what came out of the verified archive may be opened.
        m_verified = extractor.writtenPaths();
        if (!unpacked) {
            emit message(QStringLiteral("Unpacking stopped"));
            stop(false);
            return;
        }
        emit message(QStringLiteral("Successfully unpacked!"));
    }

    if (!m_options.openFile.isEmpty()) {
        // The name is resolved in the program folder after unpacking, otherwise in the download
        // folder.
        const QString path = resolveInside(openFolder, m_options.openFile);
        if (path.isEmpty()) {
            emit message(QStringLiteral("Refused file name: ") + m_options.openFile);
        } else if (isVerified(path)) {
            if (m_opener)
                m_opener(path, openFolder);
        } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            // Something that was there before (or put there since): never opened.
            emit message(QStringLiteral("Not opened, not part of the verified download: ") +
                         m_options.openFile);
            // A file that was not part of the verified download ends the run as a failure, without
            // an exit request.
            stop(false);
            return;
        } else {
            emit message(QStringLiteral("File to open not found: ") + m_options.openFile);
            stop(false);
            // Unlike the refused case, a missing file still honours the exit flag.
            if (m_options.exitFlag)
                emit exitRequested();
            return;
        }
    }

    // finished(true) is emitted before any exit request, so receivers see the outcome first.
    stop(true);
    if (m_options.exitFlag)
        emit exitRequested();
}

bool UpdateSequence::isVerified(const QString& path) const {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif
    // Symlinks and non-files are refused, even if their path is in the list.
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
        return false;
    // Both sides are cleaned, so "a//b" equals "a/b"; letter case is ignored on Windows only.
    const QString cleaned = QDir::cleanPath(path);
    return std::any_of(m_verified.cbegin(), m_verified.cend(), [&](const QString& verified) {
        return QDir::cleanPath(verified).compare(cleaned, fileNameCase) == 0;
    });
}
