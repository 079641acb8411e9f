/*
 * Discovers SQL Server instances over UDP. FindSqlServers reads the browse address, port and
 * timeout from the user settings and sends one request from a socket bound to any address of the
 * matching IP family. It then collects replies until the timeout runs out. Each datagram goes
 * through ParseSqlBrowserReply, which turns its records into instance names, and the gathered
 * names are deduplicated and sorted. The wait loop processes application events, so the window
 * keeps responding during the search.
 */
#include "SqlServerSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSettings>
#include <QUdpSocket>

QStringList ParseSqlBrowserReply(const QByteArray& datagram) {
    // 0x05, the length (16 bits, little endian), then "ServerName;S;InstanceName;I;…;;" per instance.
    QStringList found;
    // A reply shorter than the three header bytes, or with another first byte, yields nothing.
    if (datagram.size() < 3 || quint8(datagram.at(0)) != 0x05)
        return found;
    const QString text = QString::fromLocal8Bit(datagram.mid(3));
    for (const QString& record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(u';');
        QString server, instance;
        // Fields come as name;value pairs, and an odd trailing field without a value is skipped;
        // "ServerName;DB1;InstanceName;SQLEXPRESS" gives "DB1\SQLEXPRESS".
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            if (parts.at(i).compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
                server = parts.at(i + 1);
            else if (parts.at(i).compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                instance = parts.at(i + 1);
        }
        if (server.isEmpty())
            continue;
        // An empty instance name or the default instance name gives the bare server name.
        found << (instance.isEmpty() ||
                          instance.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0
                      ? server
                      : server + u'\\' + instance);
    }
    return found;
}

QStringList FindSqlServers() {
    QSettings s(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    const QHostAddress address(
        s.value(QStringLiteral("Norvex/BrowseAddress"), QStringLiteral("255.255.255.255")).toString());
    const quint16 port = quint16(s.value(QStringLiteral("Norvex/BrowsePort"), 1434).toUInt());
    const int timeout = s.value(QStringLiteral("Norvex/BrowseTimeout"), 2000).toInt();
    QStringList found;
    QUdpSocket socket;
    // An address text that does not parse is null and ends the search empty; port 0 lets the
    // system choose a free local port.
    if (address.isNull() || !socket.bind(QHostAddress(address.protocol() == QAbstractSocket::IPv6Protocol
                                                          ? QHostAddress::AnyIPv6
                                                          : QHostAddress::AnyIPv4),
                                         0))
        return found;
    // CLNT_BCAST_EX: every instance answers.
    if (socket.writeDatagram(QByteArray(1, char(0x02)), address, port) < 0)
        return found;
    QElapsedTimer timer;
    timer.start();
    // Polling in 50 ms steps keeps the total wait close to the timeout, even when no datagram ever
    // arrives.
    while (timer.elapsed() < timeout) {
        if (socket.waitForReadyRead(50)) {
            while (socket.hasPendingDatagrams())
                found << ParseSqlBrowserReply(socket.receiveDatagram().data());
        }
        QCoreApplication::processEvents();
    }
    found.removeDuplicates();
    found.sort(Qt::CaseInsensitive);
    return found;
}
