#pragma once

#include <QStringList>

// Finds SQL Server instances by asking the SQL Server Browser service (UDP): one request to the
// address and port of the settings "Norvex/BrowseAddress" (default 255.255.255.255, the local
// network) and "Norvex/BrowsePort" (default 1434), then the replies that arrive within
// "Norvex/BrowseTimeout" ms (default 2000). Returns "server" for a default instance and
// "server\instance" otherwise, sorted, without repeats.
QStringList FindSqlServers();

// The instances named in one reply of the browser service.
QStringList ParseSqlBrowserReply(const QByteArray& datagram);
