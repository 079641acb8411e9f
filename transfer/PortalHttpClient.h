#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <functional>

// The HTTP client of the portal file transfer: cookies are kept between requests, every request
// says Accept "text/html, */*" with the user agent the portal's scripts know, and every block of a
// request body that is sent is reported to `bytesSent` (the main window moves its progress bar).
// Over https the portal's certificate and host name are always checked.
class TPortalHttpClient : public QNetworkAccessManager {
    Q_OBJECT
public:
    using BytesSent = std::function<void(qint64 bytes)>;

    explicit TPortalHttpClient(BytesSent bytesSent, QObject* parent = nullptr);

    static constexpr const char* Accept = "text/html, */*";
    static constexpr const char* UserAgent = "Mozilla/3.0 (compatible; Indy Library)";

    // The authorities an https portal's certificate is checked against (those of the program's CA
    // file); none: the system's.
    void setCaCertificates(const QList<QSslCertificate>& authorities) { m_authorities = authorities; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    BytesSent m_bytesSent;
    QList<QSslCertificate> m_authorities;
};
