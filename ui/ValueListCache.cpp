#include "ValueListCache.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"

#include <QHash>
#include <QStringList>

#include <QSqlQuery>
#include <algorithm>

namespace {
QHash<int, TCBItems>& lists() {
    static QHash<int, TCBItems> cache;
    return cache;
}
} // namespace

const TCBItems* FindValueList(int kind) {
    const auto it = lists().constFind(kind);
    return it == lists().constEnd() ? nullptr : &it.value();
}

void StoreValueList(int kind, TCBItems items) {
    lists().insert(kind, std::move(items));
}

void LoadValueList(int kind, const QString& listTable, const QString& listId, const QString& listField,
                   bool notNull) {
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery query =
        dm->query(Format(QStringLiteral("SELECT %s,%s FROM %s"), {listId, listField, listTable}));
    TCBItems items;
    if (!notNull)
        items.append(TCBItem{});
    while (query.next())
        items.append(TCBItem{query.value(0).toString(), query.value(1).toString()});
    StoreValueList(kind, std::move(items));
}

void LoadValueLists(const QList<TValueListSource>& sources) {
    QList<TValueListSource> unique;
    QStringList selects;
    for (const TValueListSource& s : sources) {
        if (std::any_of(unique.cbegin(), unique.cend(),
                        [&](const TValueListSource& u) { return u.kind == s.kind; }))
            continue;
        unique << s;
        selects << Format(QStringLiteral("SELECT %d AS list_kind, %s, %s FROM %s"),
                          {s.kind, s.id, s.field, s.table});
    }
    if (unique.isEmpty())
        return;
    if (unique.size() == 1) {
        const TValueListSource& s = unique.first();
        LoadValueList(s.kind, s.table, s.id, s.field, s.notNull);
        return;
    }
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    QSqlQuery query = dm->query(selects.join(QStringLiteral("\r\nUNION ALL\r\n")));
    QHash<int, TCBItems> read;
    for (const TValueListSource& s : std::as_const(unique)) {
        TCBItems& items = read[s.kind];
        if (!s.notNull)
            items.append(TCBItem{});
    }
    while (query.next())
        read[query.value(0).toInt()].append(TCBItem{query.value(1).toString(), query.value(2).toString()});
    for (auto it = read.begin(); it != read.end(); ++it)
        StoreValueList(it.key(), std::move(it.value()));
}

void ClearValueLists() {
    lists().clear();
}
