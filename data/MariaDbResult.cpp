/*
 * Runs statements of a MariaDbDriver connection as text and turns their stored results into Qt
 * values. exec puts the bound values into the prepared text through withLiterals, which walks the
 * text past quotes and comments and asks the driver's formatValue for each literal, then hands the
 * result to reset. reset first calls cleanup, then sends the text, stores the whole result and
 * caches each column's MYSQL_FIELD and value type in m_columns. The fetch methods move m_row over
 * that stored result, and data converts the current row's text by the cached type. The field
 * pointers in m_columns point into m_result, so cleanup clears both together.
 */
#include "MariaDbResult.h"

#include "MariaDbDriver.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>

#include <errmsg.h>

namespace {

// The value type of a column, by its type on the wire and its flags.
QMetaType columnType(enum_field_types type, unsigned int flags) {
    // The unsigned flag picks the wider Qt type, so INT UNSIGNED gives UInt and values above the
    // signed range still fit.
    const bool isUnsigned = flags & UNSIGNED_FLAG;
    switch (type) {
    case MYSQL_TYPE_TINY:
        return QMetaType(isUnsigned ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT:
        return QMetaType(isUnsigned ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    // YEAR ignores the unsigned flag and is always read as Int.
    case MYSQL_TYPE_YEAR:
        return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG:
        return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    // Every decimal type is typed Double here; data() then applies the precision policy, so under
    // HighPrecision the value comes back as the server's text.
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        // BINARY_FLAG decides between raw bytes, copied as they come in data(), and text decoded
        // as UTF-8.
        return QMetaType((flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString);
    default:
        // TIME (its range, up to 838 hours, is wider than QTime's), ENUM, SET, BIT (its bytes as they
        // come) and whatever else: text.
        return QMetaType(QMetaType::QString);
    }
}

// Builds the QSqlField that record() reports; the sql type is the raw wire type, and the precision
// is the column's decimals.
QSqlField toField(const MYSQL_FIELD& column) {
    QSqlField f(QString::fromUtf8(column.name), columnType(column.type, column.flags),
                QString::fromUtf8(column.table));
    f.setRequired(IS_NOT_NULL(column.flags));
    f.setLength(int(column.length));
    f.setPrecision(int(column.decimals));
    f.setSqlType(column.type);
    f.setAutoValue(column.flags & AUTO_INCREMENT_FLAG);
    return f;
}

// An empty text gives an invalid QDateTime rather than a null variant. In the 14-digit form each
// insert shifts the later characters, so the positions 4, 7, 10, 13 and 16 already count the
// separators put in before them, which gives yyyy-MM-ddThh:mm:ss.
QVariant dateTimeValue(QString text) {
    if (text.isEmpty())
        return QVariant(QDateTime());
    // A TIMESTAMP may come as yyyyMMddhhmmss.
    if (text.size() == 14)
        text.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
    // No zone in the text: local time.
    return QVariant(QDateTime::fromString(text, Qt::ISODate));
}

// Under the three low-precision policies a text that does not parse gives a null QVariant;
// HighPrecision returns the text unchecked.
QVariant decimalValue(const QString& text, QSql::NumericalPrecisionPolicy policy) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    switch (policy) {
    case QSql::LowPrecisionInt32:
        return ok ? QVariant(QVariant(number).toInt()) : QVariant();
    case QSql::LowPrecisionInt64:
        return ok ? QVariant(QVariant(number).toLongLong()) : QVariant();
    case QSql::LowPrecisionDouble:
        return ok ? QVariant(number) : QVariant();
    case QSql::HighPrecision:
    default:
        return QVariant(text);
    }
}

// A bound value that stands for NULL.
bool isNullValue(const QVariant& v) {
    // Besides an invalid or null variant, a null QString, QByteArray, date, time or UUID counts as
    // NULL; an empty but non-null string binds as '' instead.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

// Only ASCII letters, digits and underscore qualify, so a colon followed by any other character is
// left as it is.
bool isNameChar(QChar ch) {
    const char16_t u = ch.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Where the quoted text, identifier or comment that starts at i ends, or i when none starts there.
qsizetype skipQuotedOrComment(const QString& sql, qsizetype i, bool backslashEscapes) {
    const qsizetype n = sql.size();
    const QChar ch = sql.at(i);
    // Backticks quote identifiers; in them a backslash is never an escape, even when the session
    // treats backslashes as escapes elsewhere.
    if (ch == u'\'' || ch == u'"' || ch == u'`') {
        qsizetype j = i + 1;
        while (j < n) {
            // An escape takes the backslash and the character after it, so \' inside a string does
            // not end it.
            if (sql.at(j) == u'\\' && backslashEscapes && ch != u'`') {
                j += 2;
            } else if (sql.at(j) == ch) {
                // A doubled quote stands for itself.
                if (j + 1 < n && sql.at(j + 1) == ch)
                    j += 2;
                else
                    return j + 1;
            } else {
                ++j;
            }
        }
        // An unterminated quote runs to the end of the text, so no placeholder after it is
        // replaced.
        return n;
    }
    // "--" is a comment only when whitespace or the end of the text follows, so a--1 stays
    // arithmetic; mid() keeps the look-ahead in range at the end of the text.
    const bool lineComment =
        ch == u'#' || (ch == u'-' && sql.mid(i + 1, 1) == u"-" && (i + 2 >= n || sql.at(i + 2).isSpace()));
    if (lineComment) {
        // The newline is taken into the comment and copied with it.
        const qsizetype end = sql.indexOf(u'\n', i);
        return end < 0 ? n : end + 1;
    }
    if (ch == u'/' && sql.mid(i + 1, 1) == u"*") {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    // Returning i tells the caller that nothing was skipped at this position.
    return i;
}

// The statement with its placeholders ("?" or ":name", outside quotes and comments) replaced, in the
// order they come, by the literals of the values; count tells how many placeholders there were.
QString withLiterals(const QString& sql, const QList<QVariant>& values, const QSqlDriver& driver,
                     bool backslashEscapes, int& count) {
    QString out;
    out.reserve(sql.size());
    count = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuotedOrComment(sql, i, backslashEscapes);
        if (skipped > i) {
            out += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar ch = sql.at(i);
        // end stays at i unless a placeholder starts here. A colon right after another colon is
        // never taken, so "::name" is copied unchanged, and ":=" is not a placeholder because "="
        // is not a name character.
        qsizetype end = i;
        if (ch == u'?')
            end = i + 1;
        else if (ch == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < n && isNameChar(sql.at(i + 1)))
            for (end = i + 2; end < n && isNameChar(sql.at(end)); ++end) {
            }
        if (end == i) {
            out += ch;
            ++i;
            continue;
        }
        // Every placeholder, named or not, takes the next value in order, so a name used twice
        // consumes two values. value() yields an invalid QVariant past the end, and exec rejects
        // the text when count differs from values.size().
        const QVariant value = values.value(count++);
        QSqlField field(QString(), value.metaType());
        // A NULL value leaves the field null, so formatValue sees a null field of the value's
        // type.
        if (!isNullValue(value))
            field.setValue(value);
        out += driver.formatValue(field);
        i = end;
    }
    return out;
}

} // namespace

MariaDbResult::MariaDbResult(const MariaDbDriver* driver) : QSqlResult(driver) {}

// The destructor also drains unread results, so the connection is ready for the next statement.
MariaDbResult::~MariaDbResult() {
    cleanup();
}

// Null when there is no driver or the driver holds no open connection.
MYSQL* MariaDbResult::connection() const {
    const auto* d = static_cast<const MariaDbDriver*>(driver());
    return d ? d->connection() : nullptr;
}

// Error text and number are read from the connection, so this has to be called right after the
// failing call, before anything else runs on the connection.
QSqlError MariaDbResult::makeError(const QString& what) const {
    MYSQL* mysql = connection();
    return QSqlError(what, QString::fromUtf8(mysql_error(mysql)), QSqlError::StatementError,
                     QString::number(mysql_errno(mysql)));
}

void MariaDbResult::cleanup() {
    if (m_result)
        mysql_free_result(m_result);
    // Results the statement has not read yet (a CALL ends with one of its own) would leave the
    // connection out of step for the next statement.
    if (MYSQL* mysql = connection()) {
        // mysql_next_result returns 0 while another result follows; each one has to be stored and
        // freed before the connection takes a new query.
        while (mysql_next_result(mysql) == 0) {
            if (MYSQL_RES* rest = mysql_store_result(mysql))
                mysql_free_result(rest);
        }
    }
    m_columns.clear();
    m_result = nullptr;
    m_row = nullptr;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
}

// On a closed or failed driver it returns false and leaves lastError as it was.
bool MariaDbResult::reset(const QString& query) {
    if (!driver() || !driver()->isOpen() || driver()->isOpenError())
        return false;
    cleanup();
    MYSQL* mysql = connection();
    const QByteArray text = query.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        setLastError(makeError(QStringLiteral("QMYSQL: Unable to execute query")));
        return false;
    }
    // mysql_store_result is null both for statements without rows and on failure; the field count
    // tells them apart, and only columns without a stored result count as an error.
    m_result = mysql_store_result(mysql);
    const unsigned int columnCount = mysql_field_count(mysql);
    if (!m_result && columnCount > 0) {
        setLastError(makeError(QStringLiteral("QMYSQL: Unable to store result")));
        return false;
    }
    // A SELECT that finds no rows is still a select, because the test is the column count.
    setSelect(columnCount > 0);
    // For a stored SELECT this is the number of rows; for other statements it is the number of
    // rows changed.
    m_rowsAffected = int(mysql_affected_rows(mysql));
    if (isSelect()) {
        m_columns.reserve(columnCount);
        for (unsigned int i = 0; i < columnCount; ++i) {
            const MYSQL_FIELD* field = mysql_fetch_field_direct(m_result, i);
            m_columns.append({field, columnType(field->type, field->flags)});
        }
        setAt(QSql::BeforeFirstRow);
    }
    // Statements without a result set are active too, so numRowsAffected and lastInsertId work for
    // them.
    setActive(true);
    return true;
}

bool MariaDbResult::exec() {
    const auto* d = static_cast<const MariaDbDriver*>(driver());
    if (!d || !d->connection())
        return false;
    const QString prepared = lastQuery();
    const QList<QVariant>& values = boundValues();
    // Read on each run from the server status the client last received, so a change of sql_mode
    // between runs changes how later literals are escaped.
    const bool backslashEscapes = !(d->connection()->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES);
    int placeholders = 0;
    const QString text = withLiterals(prepared, values, *d, backslashEscapes, placeholders);
    resetBindCount();
    // As a statement prepared on the server: the values must match the placeholders one to one.
    if (placeholders > 0 && placeholders != values.size()) {
        cleanup();
        setLastError(QSqlError(QStringLiteral("QMYSQL: Unable to execute statement"),
                               QStringLiteral("No data supplied for parameters in prepared statement"),
                               QSqlError::StatementError, QString::number(CR_PARAMS_NOT_BOUND)));
        return false;
    }
    // reset makes the text with literals the last query; the next line sets it back.
    const bool ok = reset(text);
    // The query stays the prepared text, to be run again with other values.
    setQuery(prepared);
    return ok;
}

bool MariaDbResult::fetch(int row) {
    if (!driver() || !m_result)
        return false;
    // Example: at 2, asking for row 5, the loop calls fetchNext twice (rows 3 and 4) and the last
    // call reads row 5. From BeforeFirstRow (-1) to row 0 the loop does nothing and one fetchNext
    // reads row 0.
    if (isForwardOnly()) {
        // Forward only: step to the row, never back.
        if (at() >= row)
            return false;
        for (int steps = row - at(); steps > 1; --steps) {
            if (!fetchNext())
                return false;
        }
        return fetchNext();
    }
    if (at() == row)
        return true;
    // In the stored result, any row can be reached by seeking; when the fetch fails at() stays
    // where it was.
    mysql_data_seek(m_result, static_cast<my_ulonglong>(row));
    m_row = mysql_fetch_row(m_result);
    if (!m_row)
        return false;
    setAt(row);
    return true;
}

// Reads the next stored row; past the end m_row becomes null and at() does not change.
bool MariaDbResult::fetchNext() {
    if (!driver() || !m_result)
        return false;
    m_row = mysql_fetch_row(m_result);
    if (!m_row)
        return false;
    setAt(at() + 1);
    return true;
}

bool MariaDbResult::fetchFirst() {
    if (at() == 0)
        return true;
    // Forward-only, the first row can only be reached from before it.
    if (isForwardOnly())
        return at() == QSql::BeforeFirstRow ? fetchNext() : false;
    return fetch(0);
}

bool MariaDbResult::fetchLast() {
    if (!driver() || !m_result)
        return false;
    if (isForwardOnly()) {
        const bool moved = fetchNext();
        while (fetchNext()) {
        }
        return moved;
    }
    const my_ulonglong rows = mysql_num_rows(m_result);
    if (at() == int(rows))
        return true;
    // An empty result has no last row.
    if (rows == 0)
        return false;
    return fetch(int(rows - 1));
}

QVariant MariaDbResult::data(int column) {
    if (!isSelect() || column < 0 || column >= m_columns.size()) {
        qCWarning(lcMariaDb, "Column %d out of range", column);
        return QVariant();
    }
    if (!driver() || !m_row)
        return QVariant();
    const Column& c = m_columns.at(column);
    const char* raw = m_row[column];
    // SQL NULL gives a null variant of the column's type, not an invalid one.
    if (!raw)
        return QVariant(c.type);
    // The explicit length keeps binary data that holds NUL bytes whole.
    const unsigned long length = mysql_fetch_lengths(m_result)[column];
    if (c.type.id() == QMetaType::QByteArray)
        return QVariant(QByteArray(raw, qsizetype(length)));
    const QString text = QString::fromUtf8(raw, qsizetype(length));
    // Char and Short come out as int, UChar and UShort as uint; a text that does not parse gives
    // 0.
    switch (c.type.id()) {
    case QMetaType::LongLong:
        return QVariant(text.toLongLong());
    case QMetaType::ULongLong:
        return QVariant(text.toULongLong());
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        return QVariant(text.toInt());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return QVariant(text.toUInt());
    case QMetaType::Double:
        return decimalValue(text, numericalPrecisionPolicy());
    case QMetaType::QDate:
        return QVariant(text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate));
    case QMetaType::QDateTime:
        return dateTimeValue(text);
    default:
        return QVariant(text);
    }
}

// Out of range, or with no current row, a column counts as NULL.
bool MariaDbResult::isNull(int column) {
    if (column < 0 || column >= m_columns.size() || !m_row)
        return true;
    return m_row[column] == nullptr;
}

// Non-select statements report -1; selects report the stored row count.
int MariaDbResult::size() {
    if (driver() && isSelect() && m_result)
        return int(mysql_num_rows(m_result));
    return -1;
}

int MariaDbResult::numRowsAffected() {
    return m_rowsAffected;
}

QVariant MariaDbResult::lastInsertId() const {
    MYSQL* mysql = connection();
    if (!isActive() || !mysql)
        return QVariant();
    const quint64 id = mysql_insert_id(mysql);
    // The id belongs to the connection's last statement, and 0 means none was generated, so a null
    // QVariant is returned.
    return id ? QVariant(id) : QVariant();
}

QSqlRecord MariaDbResult::record() const {
    QSqlRecord info;
    if (!isActive() || !isSelect() || !driver() || !m_result)
        return info;
    // As Qt's driver: no fields while the connection reports an error of a later statement.
    MYSQL* mysql = connection();
    if (mysql && mysql_errno(mysql) != 0)
        return info;
    for (const Column& c : m_columns)
        info.append(toField(*c.field));
    return info;
}
