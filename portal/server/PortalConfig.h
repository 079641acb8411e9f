// The portal server's settings, read from a file of KEY=VALUE lines (the portal.env that the start
// script writes).
#pragma once

#include <QString>
#include <optional>

struct PortalConfig {
    // Where the server listens.
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 port = 0; // 0: any free port (the log tells which)
    // The same scripts over TLS, when a certificate and its key are given (PEM files).
    quint16 tlsPort = 0; // 0: any free port (the log tells which)
    QString tlsCertFile;
    QString tlsKeyFile;
    bool tlsEnabled() const { return !tlsCertFile.isEmpty() && !tlsKeyFile.isEmpty(); }

    // The portal database the scripts work in.
    QString dbHost = QStringLiteral("127.0.0.1");
    int dbPort = 3306;
    QString dbUser; // the account handed to the clients in the sign-in reply
    QString dbPass;
    // The server's own account (it reads the password hashes the clients' account may not); the
    // clients' account when not set.
    QString serverDbUser;
    QString serverDbPass;
    QString dbName = QStringLiteral("ostrel");
    QString sqlDir;

    // What the sign-in reply announces.
    QString replyDbHost; // the database host the client connects to; default dbHost
    int replyDbPort = 0; // default dbPort
    QString appVersion = QStringLiteral("1.0.4.0");
    QString appUrl; // download address of the setup; default built from the listen address
    QString ftpHost;
    int ftpPort = 21;
    QString ftpUser;
    QString ftpPass;

    // Shared with the clients' preauth library.
    QString cryptKey;

    // The portal's file area and the largest request body accepted (the receipt archives' limit;
    // every other script has a smaller one of its own).
    QString filesDir;
    qint64 maxBodySize = 32 * 1024 * 1024;

    // How long a client may take: the head of a request must arrive whole within headTimeoutMs of
    // its first byte (of the connection, for the first request), the body within bodyTimeoutMs of
    // the head, and a response must make progress within bodyTimeoutMs; a kept-alive connection
    // without a request is closed after idleTimeoutMs.
    // A body is given bodyTimeoutMs and the time its length takes at minBodyRate bytes a second.
    int headTimeoutMs = 10000;
    int bodyTimeoutMs = 60000;
    int minBodyRate = 16384;
    int idleTimeoutMs = 30000;
    // Connections served at once from one client address and in all.
    int maxConnectionsPerAddress = 32;
    int maxConnections = 512;

    // Test mode: a folder of hand-made sign-in replies, one file LOGIN.txt per login.
    QString replyDir;

    // Reads the file; unknown keys are ignored. On failure returns nothing and sets *error.
    static std::optional<PortalConfig> load(const QString& path, QString* error);

    // Fills the values that default to other values (after the listen port is known).
    void settleDefaults(quint16 boundPort);
};
