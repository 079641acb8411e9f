// The served-stock dialog with the largest served stock and the address tree opening the object
// with the most children, against the bare queries they send, fetched by the same connection.
// Prints both times and their ratio; the windows' own work (rows, model, first paint) should add
// at most 50 %.
#include "AddrTree.h"
#include "BenchSupport.h"
#include "DataMod.h"
#include "GetBuild.h"
#include "GetBuildAll.h"
#include "LazyTreeModel.h"
#include "SQLUtils.h"
#include "ServedBuilds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Report(const char* what, int rows, double window, double bare) {
    std::printf("%-34s %6d rows  window %8.1f ms  bare query %8.1f ms  ratio %5.2f  (goal <= 1.50)\n", what,
                rows, window / 1e6, bare / 1e6, window / bare);
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const auto [database, rounds] = ParseBenchArgs(argc, argv, 7);

    TDM dm;
    dm.open(BenchConnection(database));
    const QString inn =
        GetSQLStrFmt("SELECT org_UO_inn FROM Buildings WHERE org_UO_inn <> '' GROUP BY org_UO_inn "
                     "ORDER BY COUNT(*) DESC LIMIT 1",
                     {});
    const QString parentGuid =
        GetSQLStrFmt("SELECT PARENTGUID FROM AddrObj WHERE (child_count > 0 OR build_count_actual > 0) "
                     "AND PARENTGUID IS NOT NULL GROUP BY PARENTGUID ORDER BY COUNT(*) DESC LIMIT 1",
                     {});

    // Served housing stock: a new dialog each round, loaded, shown and painted.
    std::vector<qint64> servedWindow, servedBare;
    int servedRows = 0;
    for (int r = 0; r <= rounds; ++r) {
        servedBare.push_back(BareQueries(dm, {ServedBuildsSQL(inn)}, &servedRows));
        auto* form = new TGetBuildForm;
        QElapsedTimer t;
        t.start();
        form->ShowOrg(inn);
        form->show();
        Paint(*form);
        servedWindow.push_back(t.nsecsElapsed());
        delete form;
        QApplication::processEvents();
    }

    // Address node: a new picker each round opened down to the parent (not timed), then the node
    // is expanded: its children are loaded, laid out and painted.
    std::vector<qint64> nodeWindow, nodeBare;
    int nodeRows = 0;
    const QStringList chain = AddressChain(parentGuid);
    for (int r = 0; r <= rounds; ++r) {
        nodeBare.push_back(BareQueries(dm, {AddrObjectsSQL(&parentGuid)}, &nodeRows));
        auto* form = new TGetBuildAllForm;
        form->LoadTop();
        form->show();
        TLazyTreeModel* m = form->AddrModel();
        TreeNode* node = FindAddressChain(*form, chain);
        if (!node) {
            std::fprintf(stderr, "address node not found\n");
            return 1;
        }
        Paint(*form);
        QElapsedTimer t;
        t.start();
        form->VST1()->expand(m->IndexOf(node));
        Paint(*form);
        nodeWindow.push_back(t.nsecsElapsed());
        if (node->ChildCount() != nodeRows) {
            std::fprintf(stderr, "children: %d, expected %d\n", node->ChildCount(), nodeRows);
            return 1;
        }
        delete form;
        QApplication::processEvents();
    }

    // The first round warms the server's caches and the program's; it is not counted.
    servedWindow.erase(servedWindow.begin());
    servedBare.erase(servedBare.begin());
    nodeWindow.erase(nodeWindow.begin());
    nodeBare.erase(nodeBare.begin());
    std::printf("medians of %d rounds\n", rounds);
    Report("served stock dialog", servedRows, Median(servedWindow), Median(servedBare));
    Report("address node children", nodeRows, Median(nodeWindow), Median(nodeBare));
    return 0;
}
