#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// How a register keeps its rows in the portal database, told once so that the commands that write
// many buildings at a time (carrying a plan forward, applying values to buildings) need no code of
// their own per register.
//
// A stored row belongs to an organization (when the table has its column), a building and, for a
// yearly register, a year; within them it is identified by one whole-number key (a measure, a
// facility, a function of the catalogue) and holds one or more values. Values travel as value texts:
// a number with a point ("12.35", "-1"), an INN as its digits; "" is no value.

// What a value is, which decides how it is read, compared, shown, parsed and written.
enum class TStoredKind {
    Amount,      // a decimal with at most four decimals; 0 is no value
    WholeNumber, // an integer; 0 is no value
    Inn,         // the INN of an organization (a text literal); "" is no value
};

struct TStoredValue {
    QString column;  // the table's column
    QString caption; // what the preview calls it
    TStoredKind kind = TStoredKind::Amount;
    // How the register's window shows a value text (empty: the kind's way, comma decimals for
    // numbers in a Russian locale).
    std::function<QString(const QString&)> shown;
    // A catalogue that names a value (an organization for an INN): its table, key and name column.
    QString lookupTable, lookupKey, lookupName;
};

enum class TStoredScope { Building, BuildingYear };

struct TStoredRows {
    QString table;
    QString orgColumn;   // the organization's INN column; empty when the building alone scopes rows
    QString buildColumn; // the building's HOUSEGUID column
    QString yearColumn;  // the year's column of a BuildingYear register
    TStoredScope scope = TStoredScope::Building;
    QString keyColumn; // the row's key within a building (and year)
    std::vector<TStoredValue> values;
    // The catalogue the key belongs to, as joins on the stored rows (alias SR), the condition that
    // keeps only the rows the register's window shows, and the expression of a row's caption.
    QString catalogueJoin;
    QString catalogueCondition;
    QString captionExpr;

    // What a key is, in the preview's first column ("Услуга", "Мероприятие").
    QString keyCaption;
    // A row is kept only while it holds a value: a row without one is deleted, not written.
    bool emptyDeleted = false;
};

// One row of a building: its key, a caption and its value texts (one per value column).
struct TStoredRow {
    qint32 key = 0;
    QString caption;
    QStringList values;
    // Names of the values for looked-up columns (an organization's name), else empty.
    QStringList names;

    // Whether every value is "no value".
    bool IsEmpty() const;
};

namespace StoredRows {

// The value text of what the database returned for a value of that kind (a number read with a
// point and rounded to four decimals; NULL is no value).
QString StoredText(TStoredKind kind, const QVariant& value);
// The value text of what the user typed (comma or point decimals, empty for no value); raises
// EDomarixError when it is not a value of the kind.
QString TypedText(TStoredKind kind, const QString& typed);
// Whether a value text is no value.
bool IsNoValue(TStoredKind kind, const QString& text);
// What the user sees of a value text: the column's own way, else the kind's (comma decimals in a
// Russian locale, nothing for no value).
QString ShownText(const TStoredValue& value, const QString& text);
// The SQL literal of a value text: a number checked first, an INN quoted. No value of a number is 0.
QString ValueToSQL(TStoredKind kind, const QString& text);

// The condition on the stored rows (alias SR) of an organization, a building list and years; the
// year is left out of a Building register, the building list when it is empty.
QString ScopeCondition(const TStoredRows& rows, const QString& orgInn, const QStringList& guids,
                       const QList<int>& years);
// SELECT of the stored rows within that scope, with the catalogue and lookups joined and the
// catalogue's condition: columns HOUSEGUID, year (0 for a Building register), key, the values, the
// looked-up names (one per value column, NULL where none), the caption; ordered by building, year,
// key. `keys` limits the keys (all when empty).
QString SelectSQL(const TStoredRows& rows, const QString& orgInn, const QStringList& guids,
                  const QList<int>& years, const QList<qint32>& keys = {}, bool forUpdate = false);

// The multi-row upsert of one building's rows for `year`: existing rows take the new values, or,
// with `keepExisting`, are left as they are.
QString UpsertSQL(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year,
                  const std::vector<TStoredRow>& data, bool keepExisting);
// The one statement that writes a row of a register's window for one building and year: the upsert
// of its values, or the DELETE of a row without a value when such rows are not kept.
QString SaveRowSQL(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year,
                   const TStoredRow& row);
// The DELETE of the rows with those keys of one building and year.
QString DeleteSQL(const TStoredRows& rows, const QString& orgInn, const QString& guid, int year,
                  const QList<qint32>& keys);

} // namespace StoredRows
