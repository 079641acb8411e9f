/*
 * Runs an edit target's statements on its connection through the SQL helpers; Run can turn a
 * statement that matched no row into ERecordGone.
 */
#include "EditorDesc.h"

#include "SQLUtils.h"

int TEditTarget::Run(const QString& sql, bool expectRow) const {
    // The connection is dereferenced, so it must be set.
    const int count = ExecSQLRowCount(*connection, sql);
    if (expectRow && count == 0)
        throw ERecordGone();
    return count;
}

qint64 TEditTarget::RunInsert(const QString& sql) const {
    return ExecSQLInsert(*connection, sql);
}

QVariant TEditTarget::Value(const QString& sql, int fieldType) const {
    return GetSQLValue(*connection, sql, fieldType);
}
