/*
 * Keeps, for each organization INN, the building GUIDs last selected, in one process-wide static
 * hash; an empty list removes the entry.
 */
#include "BuildSelection.h"

#include <QHash>

namespace {

QHash<QString, QStringList>& Selections() {
    static QHash<QString, QStringList> selections;
    return selections;
}

} // namespace

namespace BuildSelection {

void Set(const QString& orgInn, const QStringList& guids) {
    if (guids.isEmpty())
        Selections().remove(orgInn);
    else
        Selections().insert(orgInn, guids);
}

QStringList Get(const QString& orgInn) {
    return Selections().value(orgInn);
}

} // namespace BuildSelection
