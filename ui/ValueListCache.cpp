/*
 * Keeps value lists in one program-wide hash keyed by kind and fills it from SQL queries.
 * LoadValueList reads one kind with its own query. LoadValueLists hands its sources to
 * TValueListRows, which drops repeated kinds, puts the empty item first for nullable ones and
 * builds one SELECT per kind. It then adds each UNION ALL row to the list named by that row's
 * list_kind column and moves the finished lists into the cache. A stored list replaces any earlier
 * one of its kind, and ClearValueLists empties the whole cache.
 */
#include "ValueListCache.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"

#include <QHash>
#include <QStringList>

#include <QSqlQuery>

namespace {
// A function-local static, so the hash is built on first use.
QHash<int, TCBItems>& lists() {
    static QHash<int, TCBItems> cache;
    return cache;
}
} // namespace

// Gives the address of the stored list, or nullptr when the kind was never stored or the cache was
// cleared since.
const TCBItems* FindValueList(int kind) {
    const auto it = lists().constFind(kind);
    return it == lists().constEnd() ? nullptr : &it.value();
}

void StoreValueList(int kind, TCBItems items) {
    lists().insert(kind, std::move(items));
}

void LoadValueList(int kind, const QString& listTable, const QString& listId, const QString& listField,
                   bool notNull) {
    // Throws when TDM::current() gives no connection, before any query runs.
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery query =
        dm->query(Format(QStringLiteral("SELECT %s,%s FROM %s"), {listId, listField, listTable}));
    TCBItems items;
    // A nullable value gets an empty TCBItem ahead of the query's rows, so the list can show "no
    // value".
    if (!notNull)
        items.append(TCBItem{});
    while (query.next())
        items.append(TCBItem{query.value(0).toString(), query.value(1).toString()});
    StoreValueList(kind, std::move(items));
}

TValueListRows::TValueListRows(const QList<TValueListSource>& sources) {
    for (const TValueListSource& s : sources) {
        // A repeated kind is skipped, so the first source for a kind is the one used and it gets
        // only one SELECT.
        if (FItems.contains(s.kind))
            continue;
        FSources << s;
        TCBItems& items = FItems[s.kind];
        if (!s.notNull)
            items.append(TCBItem{});
    }
}

// For example, an empty lead and kind 61 give "SELECT 61 AS list_kind, <id>, <field> FROM
// <table>".
QStringList TValueListRows::Selects(const QString& lead) const {
    QStringList selects;
    for (const TValueListSource& s : FSources)
        selects << Format(QStringLiteral("SELECT %s%d AS list_kind, %s, %s FROM %s"),
                          {lead, s.kind, s.id, s.field, s.table});
    return selects;
}

// The column at `column` holds the kind, the next two hold key and text. operator[] creates a list
// for a kind that was not among the sources.
void TValueListRows::Add(const QSqlQuery& query, int column) {
    FItems[query.value(column).toInt()].append(
        TCBItem{query.value(column + 1).toString(), query.value(column + 2).toString()});
}

// The lists are moved out, then the hash is cleared, so a second Store stores nothing.
void TValueListRows::Store() {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        StoreValueList(it.key(), std::move(it.value()));
    FItems.clear();
}

void LoadValueLists(const QList<TValueListSource>& sources) {
    TValueListRows lists(sources);
    if (lists.IsEmpty())
        return;
    const QStringList selects = lists.Selects();
    // With one distinct kind, sources.first() is the source that was kept, because nothing comes
    // before it to be skipped.
    if (selects.size() == 1) {
        const TValueListSource& s = sources.first();
        LoadValueList(s.kind, s.table, s.id, s.field, s.notNull);
        return;
    }
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery query = dm->query(selects.join(QStringLiteral("\r\nUNION ALL\r\n")));
    while (query.next())
        lists.Add(query, 0);
    lists.Store();
}

void ClearValueLists() {
    lists().clear();
}
