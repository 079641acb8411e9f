// A fresh portal database with the demo data for one test, named ostrel_t_<random>; dropped again on
// destruction. Made by the portal's own load script, reached as the program's database account.
#pragma once

#include "LocalPortalEnv.h"

#include <QSqlDatabase>
#include <QVariant>

class ScratchPortalDb {
public:
    explicit ScratchPortalDb(const LocalPortalEnv& env);
    ~ScratchPortalDb();
    ScratchPortalDb(const ScratchPortalDb&) = delete;
    ScratchPortalDb& operator=(const ScratchPortalDb&) = delete;

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }

    // Runs a statement as the program's account; false (and error()) on failure.
    bool exec(const QString& sql);
    // The first column of the first row, or an invalid value.
    QVariant value(const QString& sql);

private:
    QSqlDatabase db() const;

    LocalPortalEnv m_env;
    QString m_name;
    QString m_connection;
    bool m_ready = false;
    QString m_error;
};
