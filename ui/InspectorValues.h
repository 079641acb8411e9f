#pragma once

#include "InspectorMeta.h"

#include <QString>

class QSqlQuery;

// The values of a row shown by the record inspector: reading them from a result row, the rules
// for changed values, and writing the changes back as one UPDATE.

// Whether two values count as equal for painting and saving: exact, except that the Latin letters
// A–Z match regardless of case (other letters, Cyrillic included, must match exactly).
bool SameValue(const QString& a, const QString& b);

// The text a cell shows for a value of a field of `valueKind`: the display text of a coded value,
// numbers (kinds 3 and 4) in the locale's form, anything else as stored.
QString ValueDisplayText(const TValueRec& value, int valueKind);

// The SQL literal of a value by the value kind of its field: "null" for an empty value; kind 1 a
// quoted text; kind 2 1 or 0; kinds 3 and 4 the number (raises EDomarixError when the text is not
// a number); kind 6 the date (raises when it is not a date); kind 10 (an INN) a quoted text; any
// other kind the number unquoted when the text is one, else a quoted text.
QString ValueToSQL(const QString& value, int valueKind);

// The text an editor gave a cell, split at the first "|" into value and display text, both
// trimmed (no "|": the whole trimmed text is the value, the display text is empty).
TValueRec SplitNewText(const QString& text);
// Stores the new text of a value when it differs from what is stored (exact comparison); true when
// it was stored.
bool ApplyNewText(TValueRec& value, const QString& text);

// The UPDATE that writes the changed values of a row: the changed fields in SET, the key fields
// with their loaded values in WHERE. Empty when nothing changed or the description has no key.
QString MakeInspectorUpdateSQL(const TTableRec& table, const TValuesRec& current, const TValuesRec& loaded);

// Writes the changed values of the description `tableId` with one UPDATE; afterwards `loaded`
// equals `current`. False (and nothing written) when nothing changed or there is no key field.
// A failing UPDATE raises its error and leaves `loaded` as it was; so does an UPDATE that finds no
// row with the loaded key (checked with one SELECT only when the UPDATE reports no row changed).
bool SaveInspectorValues(int tableId, const TValuesRec& current, TValuesRec& loaded);

// `destination` becomes an independent copy of `source` (accepting and reverting changes).
void CopyValues(const TValuesRec& source, TValuesRec& destination);

// A value of a result row as text: kind 2 gives "1" for true/"True"/1 and "0" otherwise; numbers
// (kinds 3 and 4) their value text (a point, never the locale's form nor an exponent); a date
// (kind 6) "DD.MM.YYYY" (with the time when it has one), or formatted with `dateFormat` when given
// (a metadata edit format such as "DD.MM.YYYY"); NULL gives an empty text.
QString ReadFieldValue(const QVariant& value, int valueKind, const QString& dateFormat = QString());

// Fills `values` (sized to the description's value count) from the current row of a query on the
// description's SELECT; calculated fields stay empty.
void ReadRowValues(const TTableRec& table, const QSqlQuery& query, TValuesRec& values,
                   bool formatDates = false);

// Runs the description's SELECT with "WHERE <condition>" and reads its first row into `values`;
// without a row the values stay empty. Returns whether a row was found.
bool LoadInspectorRow(const TTableRec& table, const QString& condition, TValuesRec& values);

// LoadInspectorRow on the description of cache index `tableIdx`; when its value lists are still
// to be read (ValueListsPending), they come with the row in the same statement: the row's SELECT
// with three empty columns after its own, then one SELECT per list with empty columns before
// its three, joined by UNION ALL (the empty columns take the other side's types, so the values
// read are the same as LoadInspectorRow's).
bool LoadInspectorRowAndLists(int tableIdx, const QString& condition, TValuesRec& values);
