#pragma once

#include "AddrTree.h"
#include "CommandRules.h"
#include "GetBuildAll.h"
#include "LazyTreeModel.h"
#include "TestDb.h"
#include "VSTree.h"

#include <QAction>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

// Helpers of the building picker tests on the demo database.

// The rows of a query as "a|b|c" texts.
inline QStringList Rows(TestDb& db, const QString& sql) {
    return RowTexts(db.dm().query(sql));
}

inline QString Value(TestDb& db, const QString& sql) {
    return FirstRowText(db.dm().query(sql));
}

// Keeps who serves which building and which buildings are current, and puts that back before each
// test (buildings added by a test are removed).
inline void SnapshotBuildings(TestDb& db) {
    QVERIFY(db.exec(
        QStringLiteral("CREATE TABLE bpick_snap AS SELECT HOUSEGUID, org_UO_inn, actual FROM Buildings")));
}

inline void RestoreBuildings(TestDb& db) {
    QVERIFY(db.exec(
        QStringLiteral("DELETE FROM Buildings WHERE HOUSEGUID NOT IN (SELECT HOUSEGUID FROM bpick_snap)")));
    QVERIFY(db.exec(QStringLiteral("UPDATE Buildings B JOIN bpick_snap S ON S.HOUSEGUID = B.HOUSEGUID "
                                   "SET B.org_UO_inn = S.org_UO_inn, B.actual = S.actual")));
}

// Statements sent since the monitor had `from` lines.
inline QString MonitorSince(TestDb& db, qsizetype from) {
    return db.dm().monitor().lines().mid(from).join(u'\n');
}

// Expands the address tree of the picker down to the object and selects it.
inline TreeNode* OpenAddrObj(TestDb& db, TGetBuildAllForm* f, const QString& aoguid) {
    QStringList chain;
    for (QString guid = aoguid; !guid.isEmpty();) {
        chain.prepend(guid);
        guid = Value(
            db, QStringLiteral("SELECT IFNULL(PARENTGUID, '') FROM AddrObj WHERE AOGUID = '%1'").arg(guid));
    }
    f->LoadTop();
    TLazyTreeModel* m = f->AddrModel();
    TreeNode* parent = nullptr;
    for (const QString& guid : chain) {
        TreeNode* found = nullptr;
        const int count = parent ? parent->ChildCount() : m->RootNodeCount();
        for (int i = 0; i < count && !found; ++i) {
            TreeNode* n = parent ? parent->Child(i) : m->RootNode(i);
            if (n->Rec<TAddrObjRec>().AAOGUID == guid)
                found = n;
        }
        if (!found)
            return nullptr;
        f->VST1()->expand(m->IndexOf(found));
        parent = found;
    }
    f->VST1()->setCurrentIndex(m->IndexOf(parent));
    return parent;
}

// The row of the building in the picker's building list, or null.
inline TreeNode* BuildRow(TVSTree* list, const QString& houseGuid) {
    for (int i = 0; i < list->Model()->RootNodeCount(); ++i) {
        TreeNode* n = list->Model()->RootNode(i);
        if (n->Rec<TBuildRec>().AHOUSEGUID == houseGuid)
            return n;
    }
    return nullptr;
}

// Shows the buildings of the building's address object in the picker, selects the building and
// presses OK.
inline bool PickBuilding(TestDb& db, TGetBuildAllForm* f, const QString& houseGuid) {
    const QString aoguid =
        Value(db, QStringLiteral("SELECT AOGUID FROM Buildings WHERE HOUSEGUID = '%1'").arg(houseGuid));
    if (!OpenAddrObj(db, f, aoguid))
        return false;
    f->ShowBuildings();
    TreeNode* row = BuildRow(f->VST2(), houseGuid);
    if (!row)
        return false;
    f->VST2()->SetFocusedCell(row, 0);
    CommandRules::instance().evaluate();
    f->actOK()->trigger();
    return true;
}

// The display texts of the top-level rows of a model.
inline QStringList RowTexts(const QAbstractItemModel* m) {
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, 0).data().toString();
    return texts;
}
