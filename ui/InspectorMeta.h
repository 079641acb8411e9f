#pragma once

#include "ValueListCache.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Descriptions of the screens the record inspector shows: which table, which columns, how they
// are grouped, labelled and edited, and which of them are the row's key. They come from the
// metadata tables Tables_properties and Fields_properties, are loaded once per program run and
// kept until it ends.

// One row of Fields_properties: a value of the row, or a group heading (AIsField false).
struct TFieldRec {
    qint16 ANodeID = 0;
    qint16 ANodeLevel = 0;
    QString ANodeName;
    QString ANodeEd; // unit of measure shown after the label
    QString ATableAlias;
    QString AFieldName;
    QString AFieldAlias; // alias of the display text of a coded value
    QString AListTable;
    QString AListAlias;
    QString AListID;
    QString AListField;
    bool AIsField = false;
    bool AIsPK = false;
    bool AIsNotNull = false;
    bool AIsCalculated = false;
    bool AIsProperty = false;
    bool AIsReadOnly = false;
    bool AIsInsOnly = false;
    qint16 AValueKind = 0;
    int AMaxLength = 0;
    double AMinValue = 0;
    double AMaxValue = 0;
    int ADecPlaces = 0;
    QString AEditFormat; // as the metadata writes it ("DD.MM.YYYY")
    int ACastType = 0;
    bool AIsColumn = false;
    QString AColCaption;
    qint16 AColWight = 0;
    bool AColVertical = false;
    qint16 AColFooter = 0;
    bool AColUnhidden = false;
    bool AColAlClick = false;
    bool AColIsHide = false;

    // Index of the value in a values array; −1 for group rows.
    int AVI = -1;
    // Positions in a result row of the generated SELECT: the value and its display text (−1 when the
    // SELECT has no display column for the field).
    int AValueCol = -1;
    int ATextCol = -1;
};

// One row of Tables_properties with its fields and the generated SELECT.
struct TTableRec {
    int ATableID = 0;
    QString ATableName;
    QString ATableAlias;
    QString ATableNote;
    qint16 AFixedCols = 0;
    QString AInsRole;
    QString AEdtRole;
    QString ADelRole;
    qint16 AEdtWidth = 0;
    qint16 AEdtHeight = 0;
    // The generated SELECT: "SELECT", ASQLItems and ASQLFrom on lines of their own.
    QString ASQLSelect;
    QString ASQLItems; // the select items, AColumnsCount result columns
    QString ASQLFrom;  // "FROM <table> <alias>" and the joins
    int AColumnsCount = 0;
    QList<TFieldRec> AFields;
    int AFieldsCount = 0;
    int AValuesCount = 0;
    // Where the value lists of its coded fields come from.
    QList<TValueListSource> AValueLists;
};

// A value of a row as text and, for a coded value, the text shown for it.
struct TValueRec {
    QString AFieldValue;
    QString AFieldText;

    bool operator==(const TValueRec&) const = default;
};
using TValuesRec = QList<TValueRec>;

// The select item of a value field (and of its display text): a field with cast type 1 is selected
// as text of its length (22 when none is given, which is stored in the field).
QString MakeSelectItem(TFieldRec& field);

// Numbers the value fields (AVI, result positions), counts them and builds the SELECT of the
// description: "SELECT", the items, "FROM <table> <alias>" and `sqlInner` (the joins).
void MakeTableSelect(TTableRec& table, const QString& sqlInner);

// Reads the description `tableId` from the metadata tables (one statement) and builds its SELECT;
// with `withLists` also loads the value lists of its coded fields (a second one). A missing
// description stops the command with "Не найдено описание таблицы №<id>"; database errors are
// raised.
TTableRec LoadTableDef(int tableId, bool withLists = true);

// The cache index of the description, loaded on first use, its value lists read.
int GetTableIndex(int tableId);
// The cache index of the description, loaded on first use; its value lists are left to whoever
// reads them first (ValueListsPending): GetTableIndex, or a statement that brings them along with
// a row (LoadInspectorRowAndLists), which then calls SetValueListsRead.
int GetTableIndexWithoutLists(int tableId);
bool ValueListsPending(int index);
void SetValueListsRead(int index);
// A description of the cache by its index.
const TTableRec& TableDef(int index);
// The description with this id, loaded on first use.
inline const TTableRec& GetTableDef(int tableId) {
    return TableDef(GetTableIndex(tableId));
}
// Forgets every loaded description (a new connection to another database).
void ClearTableDefs();
