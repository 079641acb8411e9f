// Opening the work plan of a building on the large data set (the whole catalogue with every
// measure and the building's plan), against the statements the window sent, run and fetched by the
// same connection. Prints the medians of both times, their ratio and the number of statements; for
// comparison, the time of reading the same plan with one measures query per facility.
//
// Usage: bench_work_plan [DATABASE] [ROUNDS]
#include "BenchSupport.h"
#include "DataMod.h"
#include "Format.h"
#include "SQLUtils.h"
#include "SqlMonitor.h"
#include "VSTree.h"
#include "WorkPlanDesc.h"
#include "dBuildPWorks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The measures of each visible facility read one facility at a time.
QStringList PerFacilityStatements(TDM& dm, int year, const QString& inn, const QString& guid) {
    QStringList statements{WorkPlanDesc::FacilitiesQuery()};
    QSqlQuery q = dm.query(WorkPlanDesc::FacilitiesQuery());
    while (q.next())
        statements << Format(
            "SELECT MS.measure_id, MS.measure_name, \r\nMS.measure_ed, MS.measure_ed_2, MS.PP_opt, "
            "\r\nIFNULL(T1.PP,0) AS PP,\r\nIFNULL(T1.PV,0.0) AS PV\r\nFROM Measures MS\r\nLEFT OUTER "
            "JOIN  (\r\nSELECT\r\nPW.PP,\r\nPW.PV,\r\nPW.measure_id\r\nFROM Plan_works PW\r\nWHERE "
            "PW.year = %d AND PW.org_UO_inn = %s AND PW.HOUSEGUID = %s\r\n) T1 ON (MS.measure_id = "
            "T1.measure_id)\r\nWHERE MS.facility_id = %d\r\nORDER BY MS.measure_ord, MS.measure_name",
            {year, StrToSQL(inn), StrToSQL(guid), q.value(0).toInt()});
    return statements;
}

// Opens the window on the building, shows it and paints its first screen; returns the statements.
QStringList OpenPlan(TDM& dm, const TBuildRec& build, const QString& inn, int year, qint64& elapsed,
                     int& rows) {
    const TStatementLog log(dm.monitor());
    TRegisterSession session;
    session.currentBuild = [&] { return build; };
    session.orgINN = [&] { return inn; };
    session.currentYear = [&] { return year; };
    QElapsedTimer t;
    t.start();
    {
        TdBuildPWorksForm form(session);
        form.resize(1000, 800);
        form.show();
        form.grab();
        elapsed = t.nsecsElapsed();
        rows = form.VST1()->Model()->TotalCount();
        form.hide();
    }
    return log.Statements();
}

// In a window already open, switches the reporting year to `year` and paints: the load of a plan
// without the fixed cost of building the window.
QStringList SwitchYear(TDM& dm, TdBuildPWorksForm& form, int year, qint64& elapsed) {
    const TStatementLog log(dm.monitor());
    QElapsedTimer t;
    t.start();
    form.SetCurrYear(year);
    form.grab();
    elapsed = t.nsecsElapsed();
    return log.Statements();
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const auto [database, rounds] = ParseBenchArgs(argc, argv, 15);

    TDM dm;
    dm.open(BenchConnection(database));
    // The building with the largest plan of the current year.
    const int year = QDate::currentDate().year();
    QSqlQuery q =
        dm.query(Format("SELECT org_UO_inn, HOUSEGUID FROM Plan_works WHERE year = %d GROUP BY org_UO_inn, "
                        "HOUSEGUID ORDER BY COUNT(*) DESC LIMIT 1",
                        {year}));
    if (!q.next()) {
        std::fprintf(stderr, "no work plan in %s\n", qPrintable(database));
        return 1;
    }
    const QString inn = q.value(0).toString();
    TBuildRec build;
    build.AHOUSEGUID = q.value(1).toString();
    build.AAddrBuild = QStringLiteral("1");

    qint64 ignored = 0;
    int rows = 0;
    OpenPlan(dm, build, inn, year, ignored, rows); // warm-up
    Settle();
    std::vector<qint64> window, bare, perFacility;
    QStringList statements;
    const QStringList old = PerFacilityStatements(dm, year, inn, build.AHOUSEGUID);
    for (int r = 0; r < rounds; ++r) {
        qint64 w = 0;
        statements = OpenPlan(dm, build, inn, year, w, rows);
        window.push_back(w);
        bare.push_back(BareQueries(dm, statements));
        perFacility.push_back(BareQueries(dm, old));
        Settle();
    }
    // Reloads in an open window, alternating between the plan's year and the one before.
    std::vector<qint64> reload, reloadBare;
    QStringList reloadStatements;
    {
        TRegisterSession session;
        session.currentBuild = [&] { return build; };
        session.orgINN = [&] { return inn; };
        session.currentYear = [&] { return year; };
        TdBuildPWorksForm form(session);
        form.resize(1000, 800);
        form.show();
        form.grab();
        for (int r = 0; r < rounds; ++r) {
            qint64 w = 0;
            SwitchYear(dm, form, year - 1, w);
            reloadStatements = SwitchYear(dm, form, year, w);
            reload.push_back(w);
            reloadBare.push_back(BareQueries(dm, reloadStatements));
            Settle();
        }
        form.hide();
    }
    const double wm = Median(window), bm = Median(bare), pm = Median(perFacility);
    std::printf("work plan, %d rows, %d rounds (medians)\n", rows, rounds);
    std::printf("window %7.2f ms, bare queries %7.2f ms (%lld statements), ratio %5.2f  (goal <= 1.50, <= 3 "
                "statements)\n",
                wm / 1e6, bm / 1e6, static_cast<long long>(statements.size()), wm / bm);
    const double rm = Median(reload), rbm = Median(reloadBare);
    std::printf(
        "year switch in an open window %7.2f ms, bare queries %7.2f ms (%lld statements), ratio %5.2f\n",
        rm / 1e6, rbm / 1e6, static_cast<long long>(reloadStatements.size()), rm / rbm);
    std::printf("one measures query per facility: bare queries %7.2f ms (%lld statements)\n", pm / 1e6,
                static_cast<long long>(old.size()));
    dm.close();
    return 0;
}
