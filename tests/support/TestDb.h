#pragma once

#include "DataMod.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// A fresh portal database for one test: created from the portal's SQL files (optionally with the
// demo data) under a unique name, dropped again on destruction. The program's account gets the
// same rights on it as on the demo portal, so a statement the program may not run fails its test.
// By default it is opened through a data module; a test of a program that reaches the database on
// its own (the portal server) opens it through a plain connection instead, so that no data module
// exists in the test. Fixtures and checks (exec, value) run as the server's administrator on a
// connection of their own.
// Reads the local portal's connection values from the environment (DOMARIX_DB_*, DOMARIX_STATE)
// that the test command sets.
class TestDb {
public:
    enum class Content { SchemaOnly, Demo };
    enum class Access { DataModule, PlainConnection };

    explicit TestDb(Content content = Content::SchemaOnly, Access access = Access::DataModule);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const QString& name() const { return m_name; }
    // The data module (Access::DataModule only).
    TDM& dm() { return *m_dm; }
    // Connection values of the program's account for this database.
    ConnectionParams params() const;
    // Opens a Qt connection of that name with the program's account to this database; false (and
    // `error`) when it does not open.
    bool openProgramConnection(const QString& connectionName, QString* error = nullptr) const;

    // Whether the connection (of the data module or the plain one) is open; error() tells why not.
    bool isOpen() const;
    QString error() const { return m_error; }
    // Runs a statement as administrator on this database (fixtures); false (and error()) on failure.
    bool exec(const QString& sql);
    // The first column of the first row, read as administrator, or an invalid value (and error()).
    QVariant value(const QString& sql);
    // The administrator's connection to this database (fixtures that need a query of their own).
    QSqlDatabase admin();
    // Grants the program's account `privileges` on `object` of this database ("*" for all of it):
    // for tests of the data layer that make scratch tables and procedures of their own.
    void grantProgram(const QString& privileges, const QString& object);

    // Runs SQL as the server's administrator (e.g. to kill sessions).
    static void adminExec(const QString& sql);

private:
    QSqlDatabase connection() const;

    QString m_name;
    std::unique_ptr<TDM> m_dm;
    QString m_plainConnection;
    QString m_adminConnection;
    QString m_error;
};

// The value of an environment variable the test command sets; fails the test run when missing.
QString testEnv(const char* name);

// The rows of a query as "a|b|c" texts.
QStringList RowTexts(QSqlQuery q);
// The first of them, or "<no row>".
QString FirstRowText(QSqlQuery q);
