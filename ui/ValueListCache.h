#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QSqlQuery;

// One item of a value list: the stored key and the text shown for it.
struct TCBItem {
    QString ACVal;
    QString ACText;

    bool operator==(const TCBItem&) const = default;
};
using TCBItems = QList<TCBItem>;

// The program-wide value lists of the coded value kinds (61 to 100), filled on first use and kept
// until the program ends. A later list for the same kind replaces the one it had.

// The list of a kind, or nullptr when none was loaded.
const TCBItems* FindValueList(int kind);
void StoreValueList(int kind, TCBItems items);
// Reads "SELECT <listId>,<listField> FROM <listTable>" into the list of `kind`: first column key,
// second text, in result order, after an empty first item unless the value is not nullable.
// Raises EDatabaseError when the query fails.
void LoadValueList(int kind, const QString& listTable, const QString& listId, const QString& listField,
                   bool notNull);
void ClearValueLists();

// Where the list of a kind comes from.
struct TValueListSource {
    int kind = 0;
    QString table;
    QString id;
    QString field;
    bool notNull = false;
};
// Reads the lists of several kinds with one query (their SELECTs joined by UNION ALL), each as
// LoadValueList would; a kind named twice is read once.
void LoadValueLists(const QList<TValueListSource>& sources);

// The lists of several kinds read from the rows of one statement: LoadValueLists, or a statement
// that brings them beside rows of another kind. A kind named twice is read once.
class TValueListRows {
public:
    explicit TValueListRows(const QList<TValueListSource>& sources);
    bool IsEmpty() const { return FSources.isEmpty(); }
    // One SELECT per list, "SELECT <lead><kind> AS list_kind, <id>, <field> FROM <table>": `lead`
    // fills the columns that other rows of a UNION have before them.
    QStringList Selects(const QString& lead = QString()) const;
    // Takes the kind, the key and the text of the query's row from `column` on.
    void Add(const QSqlQuery& query, int column);
    // Stores the lists, each as LoadValueList would.
    void Store();

private:
    QList<TValueListSource> FSources;
    QHash<int, TCBItems> FItems;
};
