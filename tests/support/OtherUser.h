#pragma once

#include "TestDb.h"

#include <QString>

// Another user working on the test database at the same time as the code under test: a session of
// its own (the program's account), which deletes or changes a row a window shows, or tries to change
// a row while the window is busy. A row lock held by the program's session is waited for at most a
// second, so that a transaction left open shows up as a failed statement, not a stalled test.
class OtherUser {
public:
    explicit OtherUser(const TestDb& db);
    ~OtherUser();
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Runs a statement; false (and error()) on failure.
    bool exec(const QString& sql);
    // The first column of the first row as text; "<no row>" when there is none, "<error>" (and
    // error()) on failure.
    QString value(const QString& sql);
    // The rows the last statement changed.
    int rowsAffected() const { return m_rows; }
    QString error() const { return m_error; }

private:
    QString m_connection;
    int m_rows = 0;
    QString m_error;
};
