// The smallest program that shows whether the TLS backend accepts a server whose authority is given
// only as a file (QSslConfiguration::setCaCertificates), the way Domarix trusts the local portal:
//
//   SchannelCaProbe URL CA_FILE
//
// Prints the backend, then "accepted HTTP <status>" or "refused: <error>" for each TLS error. Exits
// 0 when the request went through, 1 when it was refused, 2 on bad arguments.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        out << "usage: SchannelCaProbe URL CA_FILE\n";
        return 2;
    }
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(args[2], QSsl::Pem);
    out << "backend " << QSslSocket::activeBackend() << ", " << authorities.size() << " authority from "
        << args[2] << "\n";
    if (authorities.isEmpty())
        return 2;

    QNetworkRequest request{QUrl(args[1])};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(authorities);
    request.setSslConfiguration(tls);
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(request);
    QStringList errors;
    QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& list) {
        for (const QSslError& e : list)
            errors << QStringLiteral("%1 (%2)").arg(e.errorString()).arg(int(e.error()));
    });
    QObject::connect(reply, &QNetworkReply::finished, &app, &QCoreApplication::quit);
    app.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError || status > 0) {
        out << "accepted HTTP " << status << "\n";
        return 0;
    }
    for (const QString& e : errors)
        out << "refused: " << e << "\n";
    out << "refused: " << reply->errorString() << "\n";
    return 1;
}
