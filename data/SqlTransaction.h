#pragma once

#include "SQLUtils.h"

#include <QString>

// A statement group on the current connection that is rolled back unless it is committed, e.g. a
// row deleted only when the portal has deleted its file too.
class TSqlTransaction {
public:
    TSqlTransaction() { ExecSQLScript(QStringLiteral("START TRANSACTION")); }
    ~TSqlTransaction() {
        if (m_open) {
            try {
                ExecSQLScript(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The connection is gone: the server has rolled back already.
            }
        }
    }
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;

    void Commit() {
        m_open = false;
        ExecSQLScript(QStringLiteral("COMMIT"));
    }

private:
    bool m_open = true;
};
