#pragma once

#include "DataMod.h"
#include "Errors.h"

// A statement group on a connection that is rolled back unless it is committed: a change of
// several statements is all or nothing. The module refuses a second transaction on a connection
// that has one.
class TSqlTransaction {
public:
    explicit TSqlTransaction(TDM* dm = TDM::current()) : m_dm(dm) {
        if (!m_dm)
            throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
        m_dm->beginTransaction();
    }
    ~TSqlTransaction() {
        if (m_open)
            m_dm->rollback();
    }
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;

    // Raises when the server did not confirm the commit.
    void Commit() {
        m_open = false;
        m_dm->commit();
    }

private:
    TDM* m_dm;
    bool m_open = true;
};
