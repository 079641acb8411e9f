#include "UpdateSequence.h"

#include "HttpGet.h"
#include "ProcessControl.h"
#include "ProcessNames.h"
#include "SafePath.h"
#include "SignatureCheck.h"
#include "ZipExtractor.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QUrl>

namespace {

// A detached Ed25519 signature is 64 bytes; anything much larger is not one.
constexpr qint64 MaxSignatureBytes = 4096;

const QLatin1String PartSuffix(".part");

} // namespace

void openWithDesktop(const QString& filePath, const QString& workingFolder) {
    QDir::setCurrent(workingFolder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

UpdateSequence::UpdateSequence(const UpdaterOptions& options, const QString& programFolder,
                               const QByteArray& publicKey, QObject* parent)
    : QObject(parent), m_options(options), m_programFolder(programFolder), m_publicKey(publicKey),
      m_opener(openWithDesktop), killTimer(this), failtimer(this),
      m_network(new QNetworkAccessManager(this)) {
    if (!m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
    killTimer.setObjectName(QStringLiteral("killTimer"));
    killTimer.setInterval(DefaultKillInterval);
    failtimer.setObjectName(QStringLiteral("failtimer"));
    failtimer.setInterval(DefaultGiveUpInterval);
    failtimer.setSingleShot(true);
    connect(&killTimer, &QTimer::timeout, this, &UpdateSequence::killTimerTimer);
    connect(&failtimer, &QTimer::timeout, this, &UpdateSequence::failtimerTimer);
}

UpdateSequence::~UpdateSequence() {
    delete m_get;
    if (!m_partPath.isEmpty())
        QFile::remove(m_partPath);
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
    for (const ProcessEntry& process : runningProcesses()) {
        if (processNameMatches(process.fileName, name)) {
            endProcess(process.pid);
            emit message(QStringLiteral("Killing: ") + name);
            return;
        }
    }
    emit message(QStringLiteral("Process ") + name + QStringLiteral(" killed"));
    stopTimers();
    StartDownload();
}

void UpdateSequence::failtimerTimer() {
    emit message(QStringLiteral("Error can't kill process ") + m_options.killName);
    emit message(QStringLiteral("Updating stopped..."));
    stopTimers();
    stop(false);
}

void UpdateSequence::stop(bool success) {
    emit finished(success);
}

void UpdateSequence::StartDownload() {
    if (m_options.url.isEmpty()) {
        stop(true);
        return;
    }
    const QString segment = lastUrlSegment(m_options.url);
    const QString target = m_options.target.isEmpty() ? segment : m_options.target;
    m_targetPath = resolveInside(m_programFolder, target);
    if (m_targetPath.isEmpty()) {
        emit message(QStringLiteral("Refused file name: ") + target);
        stop(false);
        return;
    }
    emit message(QStringLiteral("Downloading: ") + segment);

    // The download lands beside the target and takes its name only once its signature is good.
    m_partPath = m_targetPath + PartSuffix;
    m_get = new HttpGet(m_network, this);
    connect(m_get, &HttpGet::finished, this, &UpdateSequence::downloadFinished);
    m_get->startToFile(QUrl(m_options.url), m_partPath);
}

void UpdateSequence::downloadFinished(bool ok) {
    m_get->deleteLater();
    if (!ok) {
        QFile::remove(m_partPath);
        m_partPath.clear();
        emit message(QStringLiteral("Download error"));
        stop(false);
        return;
    }
    emit message(QStringLiteral("File downloaded"));
    m_get = new HttpGet(m_network, this);
    connect(m_get, &HttpGet::finished, this, &UpdateSequence::signatureFinished);
    m_get->startToMemory(QUrl(m_options.url + QStringLiteral(".sig")), MaxSignatureBytes);
}

void UpdateSequence::signatureFinished(bool ok) {
    const QByteArray signature = m_get->data();
    m_get->deleteLater();
    if (!ok || !verifyFileSignature(m_publicKey, m_partPath, signature)) {
        QFile::remove(m_partPath);
        m_partPath.clear();
        emit message(QStringLiteral("Signature check failed"));
        stop(false);
        return;
    }
    QFile::remove(m_targetPath);
    const bool renamed = QFile::rename(m_partPath, m_targetPath);
    if (!renamed) {
        QFile::remove(m_partPath);
        m_partPath.clear();
        emit message(QStringLiteral("Can't write ") + QFileInfo(m_targetPath).fileName());
        stop(false);
        return;
    }
    m_partPath.clear();
    emit message(QStringLiteral("Signature verified"));
    AfterDownload();
}

void UpdateSequence::AfterDownload() {
    if (m_options.unzipFlag && m_options.url.toLower().endsWith(QLatin1String(".zip"))) {
        emit message(QStringLiteral("ZIP Downloaded, unpacking.."));
        ZipExtractor extractor;
        connect(&extractor, &ZipExtractor::fileExtracted, this,
                [this](const QString& name) { emit message(QStringLiteral("unp: ") + name); });
        connect(&extractor, &ZipExtractor::entryRefused, this, [this](const QString& name) {
            emit message(QStringLiteral("Refused archive entry: ") + name);
        });
        connect(&extractor, &ZipExtractor::fileFailed, this,
                [this](const QString& name) { emit message(QStringLiteral("Can't unpack: ") + name); });
        connect(&extractor, &ZipExtractor::diskFull, this, &UpdateSequence::diskFull);
        const bool unpacked = extractor.extract(m_targetPath, m_programFolder);
        QFile::remove(m_targetPath);
        if (!unpacked) {
            emit message(QStringLiteral("Unpacking stopped"));
            stop(false);
            return;
        }
        emit message(QStringLiteral("Successfully unpacked!"));
    }

    if (!m_options.openFile.isEmpty()) {
        const QString path = resolveInside(m_programFolder, m_options.openFile);
        if (path.isEmpty())
            emit message(QStringLiteral("Refused file name: ") + m_options.openFile);
        else if (QFileInfo::exists(path) && m_opener)
            m_opener(path, m_programFolder);
    }

    stop(true);
    if (m_options.exitFlag)
        emit exitRequested();
}
