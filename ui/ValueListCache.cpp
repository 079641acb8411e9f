#include "ValueListCache.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"

#include <QHash>
#include <QSqlQuery>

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

void ClearValueLists() {
    lists().clear();
}
