#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QMetaType>
#include <QSqlResult>

#include <mysql.h>

Q_DECLARE_LOGGING_CATEGORY(lcMariaDb)

class MariaDbDriver;

// One statement of a MariaDbDriver connection: sent as text, its whole result read at once
// (mysql_store_result), so rows can be visited in any order and the connection is free for the next
// statement. See MariaDbDriver for the values it gives.
class MariaDbResult : public QSqlResult {
public:
    explicit MariaDbResult(const MariaDbDriver* driver);
    ~MariaDbResult() override;

protected:
    // Runs the prepared text with the bound values put in as literals (formatValue).
    bool exec() override;
    bool reset(const QString& query) override;
    bool fetch(int row) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    QVariant data(int column) override;
    bool isNull(int column) override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;

private:
    struct Column {
        const MYSQL_FIELD* field = nullptr;
        QMetaType type;
    };

    MYSQL* connection() const;
    QSqlError makeError(const QString& what) const;
    // Frees the result and skips the results of the statement not read yet.
    void cleanup();

    MYSQL_RES* m_result = nullptr;
    MYSQL_ROW m_row = nullptr;
    QList<Column> m_columns;
    int m_rowsAffected = 0;
};
