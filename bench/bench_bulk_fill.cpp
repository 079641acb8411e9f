// Filling many buildings at once over a slow link: the program's database connection goes through
// a relay that delays every piece of traffic in both directions. On the large data set, for the
// organization with the largest served stock and 200 of its buildings:
//  - applying 18 tariffs to the 200 buildings (preview, then the run),
//  - carrying a plan of 20 works a building forward into the year for the 200 buildings,
// each at 0 ms and at 30 ms round trip: the statements sent, the preview's time, the run's time and
// the run's floor (one round trip a building). Goal: the run at most 1.2 × its floor.
// The buildings' rows are put back before every round (untimed), so that every round writes all.
//
// Usage: bench_bulk_fill [DATABASE] [ROUNDS]
#include "BenchSupport.h"
#include "BuildRow.h"
#include "BuildingRows.h"
#include "BulkFill.h"
#include "DataMod.h"
#include "DelayRelay.h"
#include "Format.h"
#include "SQLUtils.h"
#include "SqlMonitor.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Buildings = 200;
constexpr int Tariffs = 18;
constexpr int Works = 20;

struct Subjects {
    QString inn;
    std::vector<TBuildRec> builds;
    QStringList guids;
    std::vector<TStoredRow> tariffs;
    QList<int> measures;
    int year = 0;
};

QString GuidList(const QStringList& guids) {
    QStringList quoted;
    for (const QString& g : guids)
        quoted << StrToSQL(g);
    return quoted.join(u',');
}

Subjects Choose() {
    Subjects s;
    s.year = QDate::currentDate().year() + 1; // a year of its own: nothing of the data set's is touched
    s.inn = GetSQLStrFmt("SELECT org_UO_inn FROM Buildings WHERE org_UO_inn <> '' GROUP BY org_UO_inn "
                         "ORDER BY COUNT(*) DESC LIMIT 1",
                         {});
    QSqlQuery b = TDM::current()->query(
        Format("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = %s ORDER BY HOUSEGUID LIMIT %d",
               {StrToSQL(s.inn), Buildings}));
    while (b.next())
        s.guids << b.value(0).toString();
    for (const QString& g : s.guids)
        s.builds.push_back(LoadBuildRow(g, 1));
    QSqlQuery f = TDM::current()->query(Format("SELECT facility_id, CONCAT(facility_code, ' ', "
                                               "facility_name) FROM Facilities WHERE facility_type = 1 AND "
                                               "facility_level > 0 ORDER BY facility_id LIMIT %d",
                                               {Tariffs}));
    int i = 0;
    while (f.next())
        s.tariffs.push_back(
            {f.value(0).toInt(), f.value(1).toString(), {QString::number(1.25 + 0.5 * i++, 'f', 2)}, {}});
    QSqlQuery m = TDM::current()->query(
        Format("SELECT MS.measure_id FROM Measures MS INNER JOIN Facilities FC ON (FC.facility_id = "
               "MS.facility_id) WHERE "
               "FC.facility_level > 0 AND FC.is_hide = 0 ORDER BY MS.measure_id LIMIT %d",
               {Works}));
    while (m.next())
        s.measures << m.value(0).toInt();
    return s;
}

// Untimed, on the direct connection: no tariffs in the buildings; last year's plan of every
// building, none in the year.
void Reset(TDM& direct, const Subjects& s) {
    direct.execute(Format("DELETE FROM Rates WHERE org_UO_inn = %s AND HOUSEGUID IN (", {StrToSQL(s.inn)}) +
                   GuidList(s.guids) + u')');
    direct.execute(
        Format("DELETE FROM Plan_works WHERE org_UO_inn = %s AND year IN (%d, %d) AND HOUSEGUID IN (",
               {StrToSQL(s.inn), s.year - 1, s.year}) +
        GuidList(s.guids) + u')');
    QStringList rows;
    for (const QString& g : s.guids) {
        for (int k = 0; k < s.measures.size(); ++k)
            rows << Format("(%d, %s, %s, %d, %d, %d)",
                           {s.year - 1, StrToSQL(s.inn), StrToSQL(g), s.measures[k], 12 + k, 10 * (k + 1)});
    }
    direct.execute("INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES " +
                   rows.join(u','));
}

struct Figures {
    qint64 preview = 0, run = 0;
    int previewStatements = 0, runStatements = 0, written = 0;
};

template <class MakePlan> Figures Once(TDM& dm, MakePlan makePlan) {
    Figures f;
    QElapsedTimer t;
    int before = dm.monitor().sectionCount();
    t.start();
    TBulkPlan plan = makePlan();
    f.preview = t.nsecsElapsed();
    f.previewStatements = dm.monitor().sectionCount() - before;
    before = dm.monitor().sectionCount();
    t.restart();
    BulkFill::Run(plan);
    f.run = t.nsecsElapsed();
    f.runStatements = dm.monitor().sectionCount() - before;
    for (const TBulkBuilding& b : plan.builds)
        f.written += b.state == TBulkState::Done ? 1 : 0;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const auto [database, rounds] = ParseBenchArgs(argc, argv, 3);

    Subjects s;
    {
        TDM chooser;
        chooser.open(BenchConnection(database));
        s = Choose();
    }
    // Puts the rows back between rounds, untimed and undelayed.
    TDM direct(nullptr, false);
    direct.open(BenchConnection(database));
    if (s.guids.size() < Buildings || int(s.tariffs.size()) < Tariffs || s.measures.size() < Works) {
        std::fprintf(stderr, "the data set lacks %d buildings of one organization, %d tariffs or %d works\n",
                     Buildings, Tariffs, Works);
        return 1;
    }
    std::printf("filling %d buildings over a delaying relay, database %s, medians of %d rounds\n", Buildings,
                qPrintable(database), rounds);
    std::printf("%-28s %5s %10s %10s %10s %8s %10s %7s\n", "", "rtt", "preview", "prev.stm", "run ms",
                "run.stm", "floor ms", "ratio");
    for (const int rtt : {0, 30}) {
        const TDelayRelayThread relay(BenchEnv("DOMARIX_DB_PORT").toUShort(), rtt / 2);
        TDM dm;
        dm.open({QStringLiteral("127.0.0.1"), relay.Port(), BenchEnv("DOMARIX_DB_USER"),
                 BenchEnv("DOMARIX_DB_PASS"), database});
        const std::vector<std::pair<const char*, std::function<TBulkPlan()>>> cases{
            {"apply 18 tariffs",
             [&] {
                 return BulkFill::PlanApply(BuildingRows::Tariffs(), s.inn, s.year, s.tariffs, s.builds);
             }},
            {"carry 20 works forward",
             [&] { return BulkFill::PlanCarryForward(BuildingRows::WorkPlan(), s.inn, s.year, s.builds); }},
        };
        for (const auto& [name, makePlan] : cases) {
            std::vector<qint64> previews, runs;
            Figures f;
            for (int r = 0; r < rounds + 1; ++r) {
                Reset(direct, s);
                f = Once(dm, makePlan);
                if (f.written != Buildings)
                    std::fprintf(stderr, "%s: %d of %d buildings written\n", name, f.written, Buildings);
                if (r > 0) { // the first round warms the caches
                    previews.push_back(f.preview);
                    runs.push_back(f.run);
                }
            }
            const double run = Median(runs) / 1e6;
            const double floor = double(Buildings) * rtt;
            std::printf("%-28s %5d %10.1f %10d %10.1f %8d %10.1f %7s\n", name, rtt, Median(previews) / 1e6,
                        f.previewStatements, run, f.runStatements, floor,
                        rtt > 0 ? qPrintable(QString::number(run / floor, 'f', 2)) : "-");
        }
    }
    Reset(direct, s);
    direct.execute(
        Format("DELETE FROM Plan_works WHERE org_UO_inn = %s AND year IN (%d, %d) AND HOUSEGUID IN (",
               {StrToSQL(s.inn), s.year - 1, s.year}) +
        GuidList(s.guids) + u')');
    return 0;
}
