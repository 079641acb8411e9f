// The local portal's connection values that the test command exports (DOMARIX_DB_*, DOMARIX_STATE).
// When only DOMARIX_STATE is set, the values are read from its portal.env.
#pragma once

#include <QString>

struct LocalPortalEnv {
    QString dbHost;
    int dbPort = 0;
    QString dbUser;
    QString dbPass;
    QString dbSocket;
    QString adminPass;
    QString state;
    // The portal server's TLS certificate and key and the test authority that issued them (empty
    // when the local portal was started without them).
    QString tlsCert;
    QString tlsKey;
    QString caFile;

    // Reads the values; on failure returns false and sets *error (which names what is missing).
    static bool load(LocalPortalEnv* env, QString* error);
};
