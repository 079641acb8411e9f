/*
 * Signs in at the portal with one blocking HTTP(S) POST and returns the reply body as text. The
 * POST carries the login and a password sealed with the crypt key, and may go through an HTTP
 * proxy. The crypt key, time limit and CA file are file-scope settings, along with the last TLS
 * refusal, all under one mutex. The setters may change them at any time, and each exchange copies
 * them once at its start. ostrel_web_auth runs a local event loop until the reply finishes or the
 * deadline aborts it, caps how much it reads, and turns every failure into an empty result and a
 * warning.
 */
#include "preauth.h"

#include "AuthCrypto.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace {

constexpr int DefaultTimeoutMs = 30000;

// Guards the four settings below; every read and write of them takes this lock.
QMutex settingsMutex;
QString currentCryptKey = QString::fromLatin1(OstrelDefaultCryptKey);
int currentTimeoutMs = DefaultTimeoutMs;
QString currentCaFile;
QString lastTlsError;

void setTlsError(const QString& text) {
    QMutexLocker lock(&settingsMutex);
    lastTlsError = text;
}

// The TLS settings of an https exchange: the peer is always verified, against the CA file's
// authorities when one is given. Nothing (and *error) when the CA file holds no certificate.
std::optional<QSslConfiguration> tlsConfiguration(const QString& caFile, QString* error) {
    // Starts from the process defaults, then requires TLS 1.2 or newer and a verified peer
    // certificate. An untrusted certificate therefore fails the handshake, because nothing here
    // ignores SSL errors.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        // An unreadable file and a file with no PEM certificate both give an empty list and so the
        // same refusal; the system authorities are not used in their place.
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (authorities.isEmpty()) {
            *error = QStringLiteral("no certificate could be read from the CA file %1").arg(caFile);
            return std::nullopt;
        }
        tls.setCaCertificates(authorities);
    }
    return tls;
}

QByteArray formField(const char* name, const QByteArray& value) {
    // The value is decoded as UTF-8 and percent-encoded, so '&' or '=' inside a login cannot split
    // the form; e.g. login a&b is sent as login=a%26b.
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(value));
}

QByteArray signInBody(const QString& key, const QString& login, const QString& password) {
    const QByteArray loginBytes = login.toUtf8();
    const authcrypto::SealedPassword sealed =
        authcrypto::sealPassword(key.toUtf8(), loginBytes, password.toUtf8());
    return formField(authcrypto::FieldVersion, authcrypto::SchemeVersion) + '&' +
           formField(authcrypto::FieldLogin, loginBytes) + '&' +
           formField(authcrypto::FieldSalt, sealed.salt.toHex()) + '&' +
           formField(authcrypto::FieldNonce, sealed.nonce.toHex()) + '&' +
           formField(authcrypto::FieldPassword, sealed.sealed.toHex());
}

QNetworkProxy proxyFor(const QString& host, qint32 port, bool auth, const QString& login,
                       const QString& password) {
    // An empty host selects NoProxy explicitly, so an application-wide proxy is not used either.
    if (host.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, quint16(port));
    if (auth) {
        proxy.setUser(login);
        proxy.setPassword(password);
    }
    return proxy;
}

} // namespace

void ostrel_set_cryptkey(const QString& key) {
    QMutexLocker lock(&settingsMutex);
    // An empty key is never stored; it falls back to the built-in default.
    currentCryptKey = key.isEmpty() ? QString::fromLatin1(OstrelDefaultCryptKey) : key;
}

void ostrel_set_ca_file(const QString& path) {
    QMutexLocker lock(&settingsMutex);
    currentCaFile = path;
}

QString ostrel_tls_error() {
    QMutexLocker lock(&settingsMutex);
    return lastTlsError;
}

void ostrel_set_timeout(int milliseconds) {
    QMutexLocker lock(&settingsMutex);
    // Zero and negative values restore the default; e.g. 0 gives 30000 ms.
    currentTimeoutMs = milliseconds < 1 ? DefaultTimeoutMs : milliseconds;
}

QString ostrel_web_auth(const QString& url, const QString& userLogin, const QString& userPassword,
                        const QString& proxyHost, qint32 proxyPort, bool proxyAuth, const QString& proxyLogin,
                        const QString& proxyPassword) {
    // Cleared first, so after any early return ostrel_tls_error does not report an earlier call's
    // refusal.
    setTlsError(QString());
    QUrl target(url);
    target.setUserInfo(QString());
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        qWarning("preauth: the portal address is not an http or https address");
        return {};
    }
    if (!proxyHost.isEmpty() && (proxyPort < 1 || proxyPort > 65535)) {
        qWarning("preauth: proxy port %d is out of range", proxyPort);
        return {};
    }
    // The network manager and the local event loop below need an application object; without one
    // the call returns empty.
    if (!QCoreApplication::instance()) {
        qWarning("preauth: no application object; the sign-in exchange needs one");
        return {};
    }

    QString key;
    int timeoutMs;
    QString caFile;
    {
        QMutexLocker lock(&settingsMutex);
        key = currentCryptKey;
        timeoutMs = currentTimeoutMs;
        caFile = currentCaFile;
    }

    QByteArray body;
    try {
        body = signInBody(key, userLogin, userPassword);
    } catch (const std::exception& e) {
        qWarning("preauth: %s", e.what());
        return {};
    }

    QNetworkAccessManager manager;
    manager.setProxy(proxyFor(proxyHost, proxyPort, proxyAuth, proxyLogin, proxyPassword));
    // The credentials are offered once; a second request for them means the proxy refused them.
    bool proxyCredentialsOffered = false;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [&](const QNetworkProxy&, QAuthenticator* authenticator) {
                         // When proxyAuth is false or the pair was already offered, the
                         // authenticator is left empty. The reply then ends with a proxy
                         // authentication error instead of asking again.
                         if (!proxyAuth || proxyCredentialsOffered)
                             return;
                         proxyCredentialsOffered = true;
                         authenticator->setUser(proxyLogin);
                         authenticator->setPassword(proxyPassword);
                     });

    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Aborts when no data moves for this long; the deadline timer below also bounds the whole
    // exchange with the same value.
    request.setTransferTimeout(timeoutMs);
    if (scheme == QLatin1String("https")) {
        QString error;
        const auto tls = tlsConfiguration(caFile, &error);
        if (!tls) {
            qWarning("preauth: %s", qPrintable(error));
            setTlsError(error);
            return {};
        }
        request.setSslConfiguration(*tls);
    }
    QNetworkReply* reply = manager.post(request, body);
    // The certificate's faults are recorded, never ignored: the handshake fails and the body, sent
    // only over an established connection, never leaves.
    QStringList certificateFaults;
    QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            certificateFaults << e.errorString();
    });

    // The body is read as it arrives, and no further than the cap: a reply that outgrows it is cut
    // off there.
    QByteArray received;
    bool tooLarge = false;
    auto take = [&] {
        // Reads at most one byte past the cap, so an oversize body is detected without holding
        // more. With the 65536-byte cap and 65530 bytes held, at most 7 bytes are read, and
        // reaching 65537 triggers the abort.
        received += reply->read(OstrelMaxReplyBytes + 1 - received.size());
        if (received.size() > OstrelMaxReplyBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    // A declared Content-Length above the cap aborts before any body is read; a missing or smaller
    // header leaves the limit to take.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > OstrelMaxReplyBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, take);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // exec is skipped when the reply has already finished, since no later finished signal would
    // quit the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The status is 0 when no response headers arrived, e.g. after a connection, proxy or
    // handshake failure, or after an abort before the headers.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString result;
    // Collects bytes still buffered when finished came without a final readyRead; skipped after an
    // abort or an error.
    if (!tooLarge && reply->error() == QNetworkReply::NoError)
        take();
    if (tooLarge) {
        qWarning("preauth: the portal's reply is larger than %d bytes; it is not read", OstrelMaxReplyBytes);
    } else if (reply->error() == QNetworkReply::NoError && status == 200) {
        result = QString::fromUtf8(received);
    } else if (status != 0) {
        qWarning("preauth: the portal answered with HTTP status %d", status);
    } else if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
        const QString why =
            certificateFaults.isEmpty() ? reply->errorString() : certificateFaults.join(QStringLiteral("; "));
        qWarning("preauth: the portal's secure connection was refused (%s)", qPrintable(why));
        setTlsError(why);
    } else {
        qWarning("preauth: no reply from the portal (%s)", qPrintable(reply->errorString()));
    }
    delete reply;
    return result;
}
