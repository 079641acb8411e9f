// The windows over a slow link: the program's database connection and its portal HTTP traffic go
// through a relay that delays every piece of traffic in both directions. For each window, opened on
// the large data set at 0 ms and at 30 ms round trip: the statements it sent, the time until it is
// usable (built, shown, painted, and for the windows that need one, the user's first action done)
// and the floor: the round trips that cannot be avoided (a statement that needs the result of
// another counts, independent ones do not) times the round trip.
//
// Usage: bench_windows [DATABASE] [ROUNDS] [VERBOSE]
#include "AddrTree.h"
#include "BenchSupport.h"
#include "BuildRow.h"
#include "DataMod.h"
#include "DelayRelay.h"
#include "Format.h"
#include "GetBuild.h"
#include "GetBuildAll.h"
#include "InspectorMeta.h"
#include "LazyTreeModel.h"
#include "PortalHttpClient.h"
#include "PortalTransfer.h"
#include "SQLUtils.h"
#include "SqlMonitor.h"
#include "VSTDateBox.h"
#include "VSTree.h"
#include "ValueListCache.h"
#include "dBuild.h"
#include "dBuildDocs.h"
#include "dBuildFWorks.h"
#include "dBuildOrgs.h"
#include "dBuildPWorks.h"
#include "dBuildRates.h"
#include "dDemands.h"
#include "dFlatCounters.h"
#include "dOrgDocs.h"
#include "dReadiness.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// What the windows are opened on, chosen once on the direct connection.
struct Subjects {
    QString servedInn;  // the organization with the largest served stock
    QString parentGuid; // the address object with the most children
    QStringList chain;  // the address objects from the top down to it
    QString planInn;    // the building with the largest plan of the year and its organization
    TBuildRec planBuild;
    QString worksInn; // the building with the most completed works of the year, its contractor
    TBuildRec worksBuild;
    TFactOrgRec contractor;
    QString demandsInn;  // the organization with the most requests
    QString readingsInn; // the organization with the most meter readings
    int year = 0;
};

Subjects Choose() {
    Subjects s;
    s.year = QDate::currentDate().year();
    s.servedInn = GetSQLStrFmt("SELECT org_UO_inn FROM Buildings WHERE org_UO_inn <> '' GROUP BY org_UO_inn "
                               "ORDER BY COUNT(*) DESC LIMIT 1",
                               {});
    s.parentGuid =
        GetSQLStrFmt("SELECT PARENTGUID FROM AddrObj WHERE (child_count > 0 OR build_count_actual > 0) "
                     "AND PARENTGUID IS NOT NULL GROUP BY PARENTGUID ORDER BY COUNT(*) DESC LIMIT 1",
                     {});
    s.chain = AddressChain(s.parentGuid);
    QSqlQuery q = TDM::current()->query(
        Format("SELECT org_UO_inn, HOUSEGUID FROM Plan_works WHERE year = %d GROUP BY org_UO_inn, HOUSEGUID "
               "ORDER BY COUNT(*) DESC LIMIT 1",
               {s.year}));
    if (q.next()) {
        s.planInn = q.value(0).toString();
        s.planBuild = LoadBuildRow(q.value(1).toString(), 3);
    }
    q = TDM::current()->query(
        Format("SELECT org_UO_inn, HOUSEGUID, org_PD_inn FROM Fact_works WHERE year = %d "
               "GROUP BY org_UO_inn, HOUSEGUID, org_PD_inn ORDER BY COUNT(*) DESC LIMIT 1",
               {s.year}));
    if (q.next()) {
        s.worksInn = q.value(0).toString();
        s.worksBuild = LoadBuildRow(q.value(1).toString(), 3);
        s.contractor.ALevel = 1;
        s.contractor.AOrgPDINN = q.value(2).toString();
    }
    s.demandsInn =
        GetSQLStrFmt("SELECT org_inn FROM Demands GROUP BY org_inn ORDER BY COUNT(*) DESC LIMIT 1", {});
    s.readingsInn =
        GetSQLStrFmt("SELECT org_inn FROM Counters_evid GROUP BY org_inn ORDER BY COUNT(*) DESC LIMIT 1", {});
    return s;
}

struct Session {
    QString inn;
    TBuildRec build;
    int year = 0;
    TRegisterSession link() const {
        TRegisterSession s;
        s.currentBuild = [b = build] { return b; };
        s.orgINN = [i = inn] { return i; };
        s.currentYear = [y = year] { return y; };
        return s;
    }
};

template <class Form> std::unique_ptr<QWidget> ShowForm(Form* form) {
    form->resize(1000, 800);
    form->show();
    Paint(*form);
    return std::unique_ptr<QWidget>(form);
}

// One window: how it is opened (timed; returns the window, deleted after the clock stops) and the
// round trips of its floor.
struct Window {
    const char* name;
    int dependentTrips;
    std::function<void()> prepare; // untimed, before each opening
    std::function<std::unique_ptr<QWidget>()> open;
};

struct Figures {
    qint64 nanos = 0;
    int statements = 0;
};

Figures OpenOnce(TDM& dm, const Window& w, bool verbose) {
    Figures f;
    if (w.prepare)
        w.prepare();
    QApplication::processEvents();
    auto log = std::make_unique<TStatementLog>(dm.monitor());
    QElapsedTimer t;
    t.start();
    std::unique_ptr<QWidget> form = w.open();
    f.nanos = t.nsecsElapsed();
    const QStringList statements = log->Statements();
    log.reset();
    form.reset();
    Settle();
    f.statements = int(statements.size());
    if (verbose) {
        for (const QString& s : statements)
            std::printf("    | %s\n", qPrintable(s.simplified().left(160)));
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const auto [database, rounds] = ParseBenchArgs(argc, argv, 3);
    const bool verbose = argc > 3 && std::atoi(argv[3]) != 0;

    Subjects s;
    {
        TDM direct;
        direct.open(BenchConnection(database));
        s = Choose();
    }
    if (s.planInn.isEmpty() || s.worksInn.isEmpty() || s.chain.isEmpty()) {
        std::fprintf(stderr, "the data set lacks a plan, completed works or an address tree\n");
        return 1;
    }

    const Session served{s.servedInn, {}, s.year};
    const Session plan{s.planInn, s.planBuild, s.year};
    const Session works{s.worksInn, s.worksBuild, s.year};
    const Session demands{s.demandsInn, {}, s.year};
    const Session readings{s.readingsInn, {}, s.year};
    std::unique_ptr<TGetBuildAllForm> picker; // the address picker, opened down to the node untimed
    TreeNode* pickerNode = nullptr;
    const std::vector<Window> windows{
        {"served stock dialog",
         1,
         {},
         [&] {
             auto* form = new TGetBuildForm;
             form->ShowOrg(served.inn);
             return ShowForm(form);
         }},
        {"address node (expand)", 1,
         [&] {
             picker = std::make_unique<TGetBuildAllForm>();
             picker->LoadTop();
             picker->resize(1000, 800);
             picker->show();
             pickerNode = FindAddressChain(*picker, s.chain);
             Paint(*picker);
         },
         [&]() -> std::unique_ptr<QWidget> {
             if (pickerNode)
                 picker->VST1()->expand(picker->AddrModel()->IndexOf(pickerNode));
             Paint(*picker);
             return std::move(picker);
         }},
        {"passport, first opening", 2,
         [] {
             ClearTableDefs();
             ClearValueLists();
         },
         [&] { return ShowForm(new TdBuildForm(plan.link())); }},
        {"passport, later opening", 1, {}, [&] { return ShowForm(new TdBuildForm(plan.link())); }},
        {"service organizations", 1, {}, [&] { return ShowForm(new TdBuildOrgsForm(plan.link())); }},
        {"tariffs", 1, {}, [&] { return ShowForm(new TdBuildRatesForm(plan.link())); }},
        {"work plan", 1, {}, [&] { return ShowForm(new TdBuildPWorksForm(plan.link())); }},
        {"work completion, a contractor",
         2,
         {},
         [&] {
             auto* form = new TdBuildFWorksForm(works.link());
             auto window = ShowForm(form);
             form->SetCurrFactOrg(s.contractor);
             Paint(*form);
             return window;
         }},
        {"building documents", 1, {}, [&] { return ShowForm(new TdBuildDocsForm(plan.link())); }},
        {"organization documents", 1, {}, [&] { return ShowForm(new TdOrgDocsForm(plan.link())); }},
        {"requests of a month", 1, {}, [&] { return ShowForm(new TdDemandsForm(demands.link())); }},
        // The passport's description, then everything else in one statement.
        {"disclosure readiness (stock)", 2, {}, [&] { return ShowForm(new TdReadinessForm(served.link())); }},
        {"meter readings (all)",
         1,
         {},
         [&] {
             auto* form = new TdFlatCountersForm(readings.link());
             auto window = ShowForm(form);
             form->edDT1()->SetDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
             form->actRequery()->trigger();
             Paint(*form);
             return window;
         }},
    };

    TPortalHttpClient http(nullptr);
    std::printf("windows over a delaying relay, database %s, medians of %d rounds\n", qPrintable(database),
                rounds);
    std::printf("%-32s %4s %6s %5s %9s %8s %8s %8s\n", "window", "rtt", "stmts", "http", "usable", "floor",
                "x floor", "link");
    std::vector<double> direct(windows.size());
    for (const int rtt : {0, 30}) {
        const TDelayRelayThread dbRelay(BenchEnv("DOMARIX_DB_PORT").toUShort(), rtt / 2);
        const TDelayRelayThread httpRelay(BenchEnv("DOMARIX_PORTAL_PORT").toUShort(), rtt / 2);
        TTransferLink link;
        link.http = &http;
        link.portalAddress = QStringLiteral("http://127.0.0.1:%1").arg(httpRelay.Port());
        link.orgINN = [&] { return plan.inn; };
        SetTransferLink(link);
        TDM dm;
        dm.open({QStringLiteral("127.0.0.1"), dbRelay.Port(), BenchEnv("DOMARIX_DB_USER"),
                 BenchEnv("DOMARIX_DB_PASS"), database});
        for (size_t i = 0; i < windows.size(); ++i) {
            const Window& w = windows[i];
            OpenOnce(dm, w, false); // warms the server's caches and the program's
            std::vector<qint64> times;
            int statements = 0;
            const int connections = httpRelay.Connections();
            for (int r = 0; r < rounds; ++r) {
                const Figures f = OpenOnce(dm, w, verbose && rtt == 0 && r == 0);
                times.push_back(f.nanos);
                statements = f.statements;
            }
            const double usable = Median(times) / 1e6;
            if (rtt == 0)
                direct[i] = usable;
            const int floor = w.dependentTrips * rtt;
            std::printf("%-32s %4d %6d %5d %9.1f %8d", w.name, rtt, statements,
                        (httpRelay.Connections() - connections) / rounds, usable, floor);
            // "link": what the link added to the time at 0 ms, against the floor.
            if (floor > 0)
                std::printf(" %8.2f %8.1f", usable / floor, usable - direct[i]);
            std::printf("\n");
            std::fflush(stdout);
        }
        dm.close();
    }
    std::printf(
        "stmts: statements per opening; http: HTTP connections per opening; usable, floor, link in ms; "
        "floor: dependent round trips x rtt; link: usable minus usable at 0 ms\n");
    return 0;
}
