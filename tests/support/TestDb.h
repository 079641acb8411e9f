#pragma once

#include "DataMod.h"

#include <QString>
#include <memory>

// A fresh portal database for one test: created from the portal's SQL files (optionally with the
// demo data) under a unique name, opened through a data module, dropped again on destruction.
// Reads the local portal's connection values from the environment (DOMARIX_DB_*, DOMARIX_STATE)
// that the test command sets.
class TestDb {
public:
    enum class Content { SchemaOnly, Demo };

    explicit TestDb(Content content = Content::SchemaOnly);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const QString& name() const { return m_name; }
    TDM& dm() { return *m_dm; }
    // Connection values of the program's account for this database.
    ConnectionParams params() const;
    // Runs SQL as the server's administrator (e.g. to kill sessions).
    static void adminExec(const QString& sql);

private:
    QString m_name;
    std::unique_ptr<TDM> m_dm;
};

// The value of an environment variable the test command sets; fails the test run when missing.
QString testEnv(const char* name);
