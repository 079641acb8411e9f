/*
 * Creates a fresh self-signed P-256 certificate authority by running the openssl command in `dir`,
 * and returns the certificate's path, or an empty string with *error filled in when openssl fails.
 */
#include "ForeignAuthority.h"

#include <QDir>
#include <QProcess>

QString makeForeignAuthority(const QString& dir, QString* error) {
    const QString certificate = QDir(dir).filePath(QStringLiteral("foreign-ca.pem"));
    QProcess openssl;
    // Merged channels make readAll below return openssl's complaints from stderr as well as
    // stdout.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key unencrypted, so openssl asks for no passphrase and cannot block. The
    // critical CA basic constraint marks the certificate as an authority, and it stays valid for
    // two days.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), QDir(dir).filePath(QStringLiteral("foreign-ca-key.pem")),
                   QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/O=Another portal/CN=Another portal test CA"),
                   QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE")});
    // A run longer than 30 s, a crash or a nonzero exit all count as failure. If openssl never
    // started, waitForFinished also returns false and errorString says why.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl could not make an authority: ") + openssl.errorString() + u'\n' +
                 QString::fromLocal8Bit(openssl.readAll());
        return {};
    }
    return certificate;
}
