/*
 * Test helpers that run the portal server as a child process and create portal users directly in
 * the database. The constructor writes KEY=VALUE settings into a temporary directory, starts the
 * server on port 0, and reads its merged output until it reports the port it listens on; a port
 * still 0 afterwards means start-up failed. The destructor stops the process. AddPortalUser stores
 * a salted PBKDF2-SHA256 hash and returns the new user's id.
 */
#include "PortalServerProcess.h"

#include "TestDb.h"

#include "SQLUtils.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <openssl/evp.h>
#include <openssl/rand.h>

PortalServerProcess::PortalServerProcess(const QString& database, const QMap<QString, QString>& extra,
                                         const QString& replyDir) {
    QMap<QString, QString> values{
        {QStringLiteral("DOMARIX_PORTAL_LISTEN"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("DOMARIX_PORTAL_PORT"), QStringLiteral("0")},
        {QStringLiteral("DOMARIX_DB_HOST"), testEnv("DOMARIX_DB_HOST")},
        {QStringLiteral("DOMARIX_DB_PORT"), testEnv("DOMARIX_DB_PORT")},
        {QStringLiteral("DOMARIX_DB_USER"), testEnv("DOMARIX_DB_USER")},
        {QStringLiteral("DOMARIX_DB_PASS"), testEnv("DOMARIX_DB_PASS")},
        {QStringLiteral("DOMARIX_DB_NAME"), database},
    };
    // Extra entries replace defaults with the same key, so an extra database-name entry overrides
    // `database`.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        values.insert(it.key(), it.value());
    QFile config(m_dir.filePath(QStringLiteral("portal.env")));
    // Every early return leaves m_port at 0, which isRunning() reports as not running.
    if (!config.open(QIODevice::WriteOnly))
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        config.write((it.key() + u'=' + it.value() + u'\n').toUtf8());
    config.close();

    QStringList args{QStringLiteral("--config"), config.fileName(), QStringLiteral("--files"),
                     m_dir.filePath(QStringLiteral("files"))};
    if (!replyDir.isEmpty())
        args << QStringLiteral("--reply-dir") << replyDir;
    // Merged so that the listening line is found whichever of stdout and stderr the server prints
    // it on.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(DOMARIX_PORTAL_SERVER), args);
    if (!m_process.waitForStarted(10000))
        return;
    // The port is taken from the captured digits; port 0 in the settings lets the server choose a
    // free one.
    static const QRegularExpression listening(QStringLiteral(R"(listening on 127\.0\.0\.1:(\d+))"));
    const QDeadlineTimer deadline(20000);
    // Output accumulates in m_log, so a line split across reads still matches. The loop ends on a
    // match, after 20 s, or when the process exits.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        m_log += QString::fromUtf8(m_process.readAll());
        const auto match = listening.match(m_log);
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return;
        }
    }
}

PortalServerProcess::~PortalServerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        // terminate asks the process to stop; if it has not exited within 5 s it is killed and
        // waited for again.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int AddPortalUser(const QString& login, const QString& password, const QString& orgInn, bool isAdmin) {
    constexpr int iterations = 1000;
    unsigned char salt[16];
    RAND_bytes(salt, sizeof salt);
    unsigned char hash[32];
    const QByteArray pass = password.toUtf8();
    PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), salt, sizeof salt, iterations, EVP_sha256(),
                      sizeof hash, hash);
    // Stored as pbkdf2-sha256$1000$salt$hash, with 32 hex digits for the 16-byte salt and 64 for
    // the 32-byte hash.
    const QString stored =
        QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(iterations)
            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<char*>(salt), sizeof salt).toHex()),
                 QString::fromLatin1(QByteArray(reinterpret_cast<char*>(hash), sizeof hash).toHex()));
    // An empty orgInn is written as SQL NULL, not as an empty string.
    ExecSQLFmt(
        QStringLiteral(
            "INSERT INTO Users (user_login, user_pass_hash, org_inn, is_admin) VALUES (%s, %s, %s, %d)"),
        {StrToSQL(login), StrToSQL(stored), orgInn.isEmpty() ? QStringLiteral("NULL") : StrToSQL(orgInn),
         isAdmin ? 1 : 0});
    // The id is read back by login after the insert.
    return GetSQLIntFmt(QStringLiteral("SELECT user_id FROM Users WHERE user_login = %s"), {StrToSQL(login)});
}
