#include "BuildSelection.h"
#include "BuildingRows.h"
#include "BulkFill.h"
#include "BulkFillDlg.h"
#include "Format.h"
#include "MessageSeam.h"
#include "PlanWorkRec.h"
#include "RateRec.h"
#include "Readiness.h"
#include "RegisterHarness.h"
#include "ServOrgRec.h"
#include "SqlMonitor.h"
#include "VSTExport.h"
#include "dBuildOrgs.h"
#include "dBuildPWorks.h"
#include "dBuildRates.h"
#include "dReadiness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// The year of the tests' plans (in the year lists, far from the demo data's years).
constexpr int Year = 2015;

QString Q(const QString& s) {
    return StrToSQL(s);
}

} // namespace

class TestBulkFill : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString inn;
    QString otherInn;
    QStringList guids; // buildings of the organization, by GUID
    QList<int> measures;

    std::vector<TBuildRec> Builds(std::initializer_list<int> which) {
        std::vector<TBuildRec> builds;
        for (int i : which)
            builds.push_back(LoadBuilding(guids[i]));
        return builds;
    }
    QString Rate(int build, int facility, const QString& org = {}) {
        return db
            ->value(Format("SELECT COALESCE(MAX(R1), 'none') FROM Rates WHERE org_UO_inn = %s AND "
                           "HOUSEGUID = %s AND facility_id = %d",
                           {Q(org.isEmpty() ? inn : org), Q(guids[build]), facility}))
            .toString();
    }
    void SetRate(int build, int facility, const QString& value) {
        QVERIFY(
            db->exec(Format("INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES (%s, %s, %d, "
                            "%s) ON DUPLICATE KEY UPDATE R1 = VALUES(R1)",
                            {Q(inn), Q(guids[build]), facility, value})));
    }
    // The plan rows of a building and year as "measure:PP:PV", by measure.
    QStringList Plan(int build, int year) {
        QSqlQuery q(db->admin());
        q.exec(Format("SELECT measure_id, PP, CAST(PV AS CHAR) FROM Plan_works WHERE org_UO_inn = %s AND "
                      "HOUSEGUID = %s AND "
                      "year = %d ORDER BY measure_id",
                      {Q(inn), Q(guids[build]), year}));
        return RowTexts(std::move(q));
    }
    void AddPlan(int build, int year, int measure, int pp, const QString& pv) {
        QVERIFY(db->exec(Format("INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) "
                                "VALUES (%d, %s, %s, %d, %d, %s)",
                                {year, Q(inn), Q(guids[build]), measure, pp, pv})));
    }
    TestSession Session(int build) {
        TestSession s;
        s.inn = inn;
        s.current = LoadBuilding(guids[build]);
        s.year = Year;
        return s;
    }
    static TBulkFillDlg* Dialog(QWidget* window) { return window->findChild<TBulkFillDlg*>(); }
    // The texts of a row of a preview or report grid: what, old, new, state.
    static QString RowText(TVSTree* tree, TreeNode* n) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << tree->Model()->OnGetText(*n, c);
        return cells.join(u'|');
    }
    static QStringList TreeTexts(TVSTree* tree) {
        QStringList rows;
        tree->Model()->ForEach([&](TreeNode& n) { rows << RowText(tree, &n); });
        return rows;
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        inn = db->value("SELECT org_UO_inn FROM Buildings WHERE org_UO_inn IS NOT NULL GROUP BY org_UO_inn "
                        "ORDER BY COUNT(*) DESC LIMIT 1")
                  .toString();
        otherInn =
            db->value(Format("SELECT org_inn FROM Organizations WHERE org_inn <> %s ORDER BY org_inn LIMIT 1",
                             {Q(inn)}))
                .toString();
        QSqlQuery q(db->admin());
        QVERIFY(q.exec(Format(
            "SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = %s ORDER BY HOUSEGUID LIMIT 5", {Q(inn)})));
        while (q.next())
            guids << q.value(0).toString();
        QCOMPARE(guids.size(), 5);
        QSqlQuery m(db->admin());
        QVERIFY(
            m.exec("SELECT MS.measure_id FROM Measures MS INNER JOIN Facilities FC ON (FC.facility_id = "
                   "MS.facility_id) WHERE FC.facility_level > 0 AND FC.is_hide = 0 ORDER BY MS.measure_id "
                   "LIMIT 3"));
        while (m.next())
            measures << m.value(0).toInt();
        QCOMPARE(measures.size(), 3);
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        BuildSelection::Set(inn, {});
        QStringList quoted;
        for (const QString& g : guids)
            quoted << Q(g);
        QVERIFY(db->exec("DELETE FROM Rates WHERE HOUSEGUID IN (" + quoted.join(',') + ")"));
        QVERIFY(db->exec("DELETE FROM Serv_PD WHERE HOUSEGUID IN (" + quoted.join(',') + ")"));
        QVERIFY(db->exec("DELETE FROM Plan_works WHERE year IN (2014, 2015) AND HOUSEGUID IN (" +
                         quoted.join(',') + ")"));
    }
    void cleanup() {
        StopFailingInserts(*db, "Rates");
        StopFailingUpdates(*db, "Rates");
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // How a description reads, shows and writes values: comma decimals in, point decimals stored,
    // typos refused rather than turned into 0, an INN kept as text.
    void valueForms() {
        struct Case {
            TStoredKind kind;
            QString typed, text, shown;
            bool valid;
        };
        const Case cases[] = {
            {TStoredKind::Amount, "12,35", "12.35", "12,35", true},
            {TStoredKind::Amount, "0,12346", "0.1235", "0,1235", true},
            {TStoredKind::Amount, "", "0", "", true},
            {TStoredKind::Amount, "12.5.1", {}, {}, false},
            {TStoredKind::WholeNumber, "52", "52", "52", true},
            {TStoredKind::WholeNumber, "1,5", {}, {}, false},
            {TStoredKind::Inn, "0123456789", "0123456789", "0123456789", true},
            {TStoredKind::Inn, "12ab", {}, {}, false},
        };
        for (const Case& c : cases) {
            const TStoredValue v{"V", "v", c.kind, {}, {}, {}, {}};
            QString text;
            bool valid = true;
            try {
                text = StoredRows::TypedText(c.kind, c.typed);
            } catch (const EDomarixError&) {
                valid = false;
            }
            QCOMPARE(valid, c.valid);
            if (!valid)
                continue;
            QCOMPARE(text, c.text);
            QCOMPARE(StoredRows::ShownText(v, text), c.shown);
        }
        QCOMPARE(StoredRows::ValueToSQL(TStoredKind::Inn, "0123456789"), QStringLiteral("'0123456789'"));
        QCOMPARE(StoredRows::ValueToSQL(TStoredKind::Amount, "12.35"), QStringLiteral("12.35"));
        QVERIFY_THROWS_EXCEPTION(EDomarixError,
                                 StoredRows::ValueToSQL(TStoredKind::Amount, "1; DROP TABLE Rates"));
        QVERIFY_THROWS_EXCEPTION(EDomarixError, StoredRows::ValueToSQL(TStoredKind::WholeNumber, "1 OR 1"));
    }

    // The demo data: this year's completion shows all three colours, and some buildings have last
    // year's plan and none this year, ready to be carried forward.
    void demoData() {
        const QString demoInn =
            db->value("SELECT org_UO_inn FROM Plan_works GROUP BY org_UO_inn ORDER BY COUNT(*) "
                      "DESC LIMIT 1")
                .toString();
        const QDate today = QDate::currentDate();
        const TReadiness r = LoadReadiness(demoInn, today.year(), today);
        const int elapsed = ElapsedMonths(today.year(), today);
        QSet<int> states;
        for (const TBuildReadiness& b : r.builds) {
            if (b.plannedWorks > 0)
                states << int(ReadinessCell(b, r.org, elapsed, TReadyColumn::Completion).state);
        }
        if (elapsed == 0)
            QCOMPARE(states, QSet<int>{int(TReadyState::NotDue)});
        else
            QVERIFY(states.contains(int(TReadyState::Empty)) && states.contains(int(TReadyState::Partly)) &&
                    states.contains(int(TReadyState::Complete)));
        std::vector<TBuildRec> stock;
        for (const TBuildReadiness& b : r.builds)
            stock.push_back(b.build);
        const TBulkPlan plan =
            BulkFill::PlanCarryForward(BuildingRows::WorkPlan(), demoInn, today.year(), stock);
        int ready = 0;
        for (const TBulkBuilding& b : plan.builds)
            ready += b.state == TBulkState::Pending && b.Writes() > 4 ? 1 : 0;
        QVERIFY2(ready >= 3, qPrintable(QString::number(ready)));
    }

    // Last year's rows become this year's only where this year has no row for the measure; a
    // building without last year's plan and one whose plan is all there are skipped, and say why.
    void carryForwardKeepsThisYearsRows() {
        const int m1 = measures[0], m2 = measures[1], m3 = measures[2];
        AddPlan(0, Year - 1, m1, 12, "100.5");
        AddPlan(0, Year - 1, m2, 4, "-1");
        AddPlan(0, Year - 1, m3, 52, "7");
        AddPlan(0, Year, m2, 2, "33.25"); // typed this year: stays
        AddPlan(2, Year - 1, m1, 1, "1");
        AddPlan(2, Year, m1, 6, "8");
        AddPlan(3, Year - 1, m1, 0, "0"); // an empty row is no plan

        const std::vector<TBuildRec> targets = Builds({0, 1, 2, 3});
        const int before = db->dm().monitor().sectionCount();
        TBulkPlan plan = BulkFill::PlanCarryForward(BuildingRows::WorkPlan(), inn, Year, targets);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1); // one read for every building
        QCOMPARE(plan.builds[0].state, TBulkState::Pending);
        QCOMPARE(plan.builds[0].Writes(), 2);
        QCOMPARE(BulkFill::ResultText(plan.builds[0], plan.mode), QStringLiteral("будет добавлено работ: 2"));
        QCOMPARE(plan.builds[1].skipReason, QStringLiteral("нет плана прошлого года"));
        QCOMPARE(plan.builds[2].skipReason, QStringLiteral("план уже есть"));
        QCOMPARE(plan.builds[3].skipReason, QStringLiteral("нет плана прошлого года"));

        // Someone types a row for m3 between the preview and the run: it is not overwritten.
        AddPlan(0, Year, m3, 9, "9");
        const int run = db->dm().monitor().sectionCount();
        BulkFill::Run(plan);
        QCOMPARE(db->dm().monitor().sectionCount() - run, 1); // one statement for the one building
        QCOMPARE(plan.builds[0].state, TBulkState::Done);
        QCOMPARE(Plan(0, Year), QStringList({Format("%d|12|100.5000", {m1}), Format("%d|2|33.2500", {m2}),
                                             Format("%d|9|9.0000", {m3})}));
        QCOMPARE(Plan(2, Year), QStringList({Format("%d|6|8.0000", {m1})}));
        QVERIFY(Plan(1, Year).isEmpty());
        QVERIFY(Plan(3, Year).isEmpty());
    }

    // Applying to many buildings where the server refuses one: that building keeps its values, the
    // others are done, the report says which and why. Rows that already hold the value are marked
    // and not written.
    void applyWithRefusedBuilding() {
        SetRate(1, 4, "2.25");
        SetRate(2, 5, "7");
        FailInserts(*db, "Rates", Format("NEW.HOUSEGUID = %s", {Q(guids[2])}));
        const std::vector<TStoredRow> source{
            {3, "3 Уборка", {"12.35"}, {}}, {4, "4 Мойка", {"2.25"}, {}}, {7, "7 Пусто", {"0"}, {}}};
        const std::vector<TBuildRec> targets = Builds({1, 2, 3});
        const int before = db->dm().monitor().sectionCount();
        TBulkPlan plan = BulkFill::PlanApply(BuildingRows::Tariffs(), inn, Year, source, targets);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        // The empty source row is not applied: nothing becomes 0 that was not typed.
        QCOMPARE(plan.builds[0].rows.size(), size_t(2));
        QVERIFY(!plan.builds[0].rows[0].unchanged);
        QVERIFY(plan.builds[0].rows[1].unchanged);
        QCOMPARE(plan.builds[0].Writes(), 1);

        const int run = db->dm().monitor().sectionCount();
        BulkFill::Run(plan);
        QCOMPARE(db->dm().monitor().sectionCount() - run, 3); // one statement a building
        QCOMPARE(plan.builds[0].state, TBulkState::Done);
        QCOMPARE(plan.builds[1].state, TBulkState::Refused);
        QVERIFY2(plan.builds[1].reason.contains("refused by test"), qPrintable(plan.builds[1].reason));
        QVERIFY(BulkFill::ResultText(plan.builds[1], plan.mode).startsWith("отказ сервера: "));
        QCOMPARE(plan.builds[2].state, TBulkState::Done);
        QCOMPARE(Rate(1, 3), QStringLiteral("12.3500"));
        QCOMPARE(Rate(1, 4), QStringLiteral("2.2500"));
        QCOMPARE(Rate(2, 3), QStringLiteral("none"));
        QCOMPARE(Rate(2, 5), QStringLiteral("7.0000"));
        QCOMPARE(Rate(3, 3), QStringLiteral("12.3500"));
        QCOMPARE(Rate(3, 4), QStringLiteral("2.2500"));
        QCOMPARE(Rate(3, 7), QStringLiteral("none"));
    }

    // Undo writes the old values back (a row that was not there goes again) where they still hold
    // what the run wrote; a value changed since is kept and listed.
    void undoRestoresAndKeepsChangedValues() {
        SetRate(1, 3, "5");
        const std::vector<TStoredRow> source{{3, "3", {"12.35"}, {}}, {4, "4", {"2"}, {}}};
        TBulkPlan plan = BulkFill::PlanApply(BuildingRows::Tariffs(), inn, Year, source, Builds({1, 3}));
        BulkFill::Run(plan);
        QVERIFY(BulkFill::CanUndo(plan));
        QCOMPARE(Rate(1, 3), QStringLiteral("12.3500"));
        SetRate(3, 4, "99"); // changed by someone after the run
        BulkFill::Undo(plan);
        QVERIFY(!BulkFill::CanUndo(plan));
        QCOMPARE(plan.builds[0].state, TBulkState::Undone);
        QCOMPARE(Rate(1, 3), QStringLiteral("5.0000"));
        QCOMPARE(Rate(1, 4), QStringLiteral("none"));
        QCOMPARE(plan.builds[1].state, TBulkState::UndoPartly);
        QCOMPARE(Rate(3, 3), QStringLiteral("none"));
        QCOMPARE(Rate(3, 4), QStringLiteral("99.0000"));
        QVERIFY(!plan.builds[1].rows[0].changedSince);
        QVERIFY(plan.builds[1].rows[1].changedSince);
        QCOMPARE(plan.builds[1].rows[1].currentValues, QStringList{"99"});
    }

    // "Отмена" in the middle: the building being written is finished, the rest are not started
    // and keep what they had.
    void cancelInTheMiddle() {
        const std::vector<TStoredRow> source{{3, "3", {"1.5"}, {}}};
        TBulkPlan plan =
            BulkFill::PlanApply(BuildingRows::Tariffs(), inn, Year, source, Builds({0, 1, 2, 3}));
        QList<int> seen;
        BulkFill::Run(plan, [&](int index, int) {
            seen << index;
            return index < 2;
        });
        QCOMPARE(seen, QList<int>({0, 1, 2}));
        QCOMPARE(plan.builds[0].state, TBulkState::Done);
        QCOMPARE(plan.builds[1].state, TBulkState::Done);
        QCOMPARE(plan.builds[2].state, TBulkState::Cancelled);
        QCOMPARE(plan.builds[3].state, TBulkState::Cancelled);
        QCOMPARE(Rate(1, 3), QStringLiteral("1.5000"));
        QCOMPARE(Rate(2, 3), QStringLiteral("none"));
        QCOMPARE(Rate(3, 3), QStringLiteral("none"));
    }

    // The whole path through the tariffs window: a tariff typed with a comma and saved is applied
    // to the buildings checked (those the readiness selection left checked), the preview shows
    // comma decimals, the value is stored as typed; an organization switch meanwhile changes nothing
    // of where it goes; the report exports.
    void applyFromTariffsWindow() {
        SetRate(0, 3, "1");
        SetRate(2, 3, "4.5");
        BuildSelection::Set(inn, {guids[0], guids[2]});
        TestSession s = Session(0);
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        TreeNode* f3 = FindNode<TRateRec>(m, [](const TRateRec& r) { return r.AFacID == 3; });
        QVERIFY(f3);
        QVERIFY(TypeIntoCell(w.form.VST1(), f3, 2, "12,35"));
        MessageSeam::setNextAnswer(mrYes); // save first
        w.Trigger(w.form.Action("actApplyToBuilds"));
        QCOMPARE(Rate(0, 3), QStringLiteral("12.3500"));
        TBulkFillDlg* dlg = Dialog(&w.form);
        QVERIFY(dlg);
        // The building shown is not a target; the readiness selection is checked.
        QCOMPARE(dlg->CheckedBuildings(), QStringList{guids[2]});
        dlg->CheckBuildings({guids[1], guids[2]});
        dlg->ShowPreview();
        const QStringList preview = TreeTexts(dlg->VSTPreview());
        QVERIFY2(preview.contains(f3->Rec<TRateRec>().AFacCode + " " + f3->Rec<TRateRec>().AFacName +
                                  "|4,5|12,35|изменится"),
                 qPrintable(preview.join('\n')));
        // The organization is switched in the main window while the dialog is open.
        s.inn = otherInn;
        s.current = LoadBuilding(guids[4]);
        dlg->Execute();
        QCOMPARE(Rate(1, 3), QStringLiteral("12.3500"));
        QCOMPARE(Rate(2, 3), QStringLiteral("12.3500"));
        QCOMPARE(Rate(1, 3, otherInn), QStringLiteral("none"));
        QCOMPARE(
            db->value(Format("SELECT COUNT(*) FROM Rates WHERE org_UO_inn = %s AND HOUSEGUID IN (%s, %s)",
                             {Q(otherInn), Q(guids[1]), Q(guids[2])}))
                .toInt(),
            0);

        QTemporaryDir dir;
        const QString path = dir.filePath("report.txt");
        QVERIFY(VSTExportToText(dlg->VSTReport(), path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("12,35"));
        QCOMPARE(text.count("\r\n"), 4); // two buildings with a row each

        // Undo from the report: a tariff someone changed since stays, and the report lists it.
        SetRate(1, 3, "7.1");
        QVERIFY(dlg->btnUndo()->isEnabled());
        dlg->UndoRun();
        QVERIFY(!dlg->btnUndo()->isEnabled());
        QCOMPARE(Rate(1, 3), QStringLiteral("7.1000"));
        QCOMPARE(Rate(2, 3), QStringLiteral("4.5000"));
        const QStringList report = TreeTexts(dlg->VSTReport());
        QVERIFY2(report.contains(BuildAddrText(LoadBuilding(guids[1])) +
                                 "|||отменено частично: изменено после выполнения строк: 1, оставлены"),
                 qPrintable(report.join('\n')));
        QVERIFY2(report.join('\n').contains("|изменено после выполнения (7,1), оставлено"),
                 qPrintable(report.join('\n')));
        QVERIFY2(report.contains(BuildAddrText(LoadBuilding(guids[2])) + "|||отменено"),
                 qPrintable(report.join('\n')));
    }

    // The last run can be taken back while the window is open, its report closed: the window's next
    // dialog offers it.
    void undoAfterReportClosed() {
        SetRate(0, 3, "3.5");
        SetRate(2, 3, "1");
        TestSession s = Session(0);
        RegisterWindow<TdBuildRatesForm> w(s);
        w.Trigger(w.form.Action("actApplyToBuilds"));
        TBulkFillDlg* dlg = Dialog(&w.form);
        QVERIFY(dlg);
        QVERIFY(!dlg->btnUndoLast()->isVisibleTo(dlg));
        dlg->CheckBuildings({guids[1], guids[2]});
        dlg->ShowPreview();
        dlg->Execute();
        QCOMPARE(Rate(2, 3), QStringLiteral("3.5000"));
        dlg->findChild<QPushButton*>("btnClose")->click();
        QVERIFY(!dlg->isVisible());

        w.Trigger(w.form.Action("actApplyToBuilds"));
        QCOMPARE(w.form.findChildren<TBulkFillDlg*>().size(), 1);
        dlg = Dialog(&w.form);
        QVERIFY(dlg->btnUndoLast()->isVisibleTo(dlg));
        dlg->btnUndoLast()->click();
        QCOMPARE(Rate(1, 3), QStringLiteral("none"));
        QCOMPARE(Rate(2, 3), QStringLiteral("1.0000"));
        QCOMPARE(dlg->Plan().builds.size(), size_t(2));
        QCOMPARE(dlg->Plan().builds[0].state, TBulkState::Undone);
        QVERIFY(!dlg->btnUndoLast()->isVisibleTo(dlg));
    }

    // "Отмена" of the dialog while it runs: the building written when it was pressed is finished,
    // the rest are not started, and the report says so.
    void cancelFromDialog() {
        SetRate(0, 3, "2.5");
        TestSession s = Session(0);
        RegisterWindow<TdBuildRatesForm> w(s);
        w.Trigger(w.form.Action("actApplyToBuilds"));
        TBulkFillDlg* dlg = Dialog(&w.form);
        QVERIFY(dlg);
        dlg->CheckBuildings({guids[1], guids[2], guids[3]});
        dlg->ShowPreview();
        auto* cancel = dlg->findChild<QPushButton*>("btnCancelRun");
        QVERIFY(cancel);
        dlg->OnBuilding = [&](int index, int) {
            if (index == 1) {
                QVERIFY(cancel->isEnabled());
                cancel->click();
            }
        };
        dlg->Execute();
        QCOMPARE(dlg->Plan().builds[0].state, TBulkState::Done);
        QCOMPARE(dlg->Plan().builds[1].state, TBulkState::Cancelled);
        QCOMPARE(dlg->Plan().builds[2].state, TBulkState::Cancelled);
        QCOMPARE(Rate(1, 3), QStringLiteral("2.5000"));
        QCOMPARE(Rate(2, 3), QStringLiteral("none"));
        QCOMPARE(dlg->findChild<QLabel*>("lbReport")->text(),
                 QStringLiteral("Выполнено домов: 1, отказано: 0, не выполнено: 2"));
        QVERIFY(!cancel->isEnabled());
    }

    // The service organizations window applies the organizations of the selected section; the
    // list filters by street and to the buildings without values.
    void applyServiceOrgsOfSelection() {
        const QString org = db->value(Format("SELECT org_inn FROM Organizations WHERE org_inn <> %s ORDER BY "
                                             "org_inn LIMIT 1 OFFSET 1",
                                             {Q(inn)}))
                                .toString();
        QSqlQuery f(db->admin());
        QVERIFY(f.exec("SELECT function_id, parent_id FROM Serv_functions WHERE function_level = 2 ORDER BY "
                       "function_id LIMIT 2"));
        QVERIFY(f.next());
        const int fn1 = f.value(0).toInt();
        const int section = f.value(1).toInt();
        QVERIFY(f.next());
        const int fn2 = f.value(0).toInt();
        QVERIFY(
            db->exec(Format("INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) VALUES (%s, %d, %s), "
                            "(%s, %d, %s), (%s, %d, %s)",
                            {Q(guids[0]), fn1, Q(org), Q(guids[0]), fn2, Q(org), Q(guids[3]), fn1, Q(inn)})));
        TestSession s = Session(0);
        RegisterWindow<TdBuildOrgsForm> w(s);
        TreeNode* sec = FindNode<TServOrgRec>(
            w.model(), [section](const TServOrgRec& r) { return r.AServID == section; });
        QVERIFY(sec);
        w.form.VST1()->SetFocusedCell(sec, 0);
        w.Trigger(w.form.Action("actApplyToBuilds"));
        TBulkFillDlg* dlg = Dialog(&w.form);
        QVERIFY(dlg);
        QVERIFY(dlg->rbSelectedRows()->isChecked());
        // Only buildings without values: the one with an organization goes from the list.
        dlg->CheckBuildings({guids[1], guids[3]});
        dlg->cbNoValues()->setChecked(true);
        QCOMPARE(dlg->CheckedBuildings(), QStringList{guids[1]});
        dlg->ShowPreview();
        QVERIFY(dlg->Plan().builds[0].rows.size() >= 1);
        for (const TBulkChange& c : dlg->Plan().builds[0].rows)
            QVERIFY(c.newValues == QStringList{org} || c.key != fn1);
        dlg->Execute();
        QCOMPARE(db->value(Format("SELECT org_PD_INN FROM Serv_PD WHERE HOUSEGUID = %s AND function_id = %d",
                                  {Q(guids[1]), fn1}))
                     .toString(),
                 org);
        QCOMPARE(db->value(Format("SELECT org_PD_INN FROM Serv_PD WHERE HOUSEGUID = %s AND function_id = %d",
                                  {Q(guids[3]), fn1}))
                     .toString(),
                 inn);
        const QStringList preview = TreeTexts(dlg->VSTPreview());
        const QString name =
            db->value(Format("SELECT org_name FROM Organizations WHERE org_inn = %s", {Q(org)})).toString();
        QVERIFY2(preview.join('\n').contains(name + " (" + org + ")"), qPrintable(preview.join('\n')));
    }

    // The plan window carries forward into the building shown and shows the result; the readiness
    // window's selection is what its own command opens with.
    void carryForwardFromWindows() {
        AddPlan(0, Year - 1, measures[0], 12, "100.5");
        TestSession s = Session(0);
        RegisterWindow<TdBuildPWorksForm> w(s);
        w.Trigger(w.form.Action("actCarryForward"));
        TBulkFillDlg* dlg = Dialog(&w.form);
        QVERIFY(dlg);
        QCOMPARE(dlg->CheckedBuildings(), QStringList{guids[0]});
        dlg->CheckBuildings({guids[0], guids[1]});
        dlg->ShowPreview();
        QCOMPARE(dlg->findChild<QLabel*>("lbPreview")->text(),
                 QStringLiteral("Домов: 2; будет записано: 1, без изменений: 0, пропущено: 1"));
        dlg->Execute();
        QCOMPARE(Plan(0, Year), QStringList{Format("%d|12|100.5000", {measures[0]})});
        TreeNode* n = FindNode<TPlanWorkRec>(
            w.model(), [&](const TPlanWorkRec& r) { return r.IsMeasure() && r.AMeasID == measures[0]; });
        QVERIFY(n);
        QCOMPARE(n->Rec<TPlanWorkRec>().APP, 12);

        RegisterWindow<TdReadinessForm> r(s);
        TVSTree* grid = r.form.VST1();
        QVERIFY(grid->Model()->RootNodeCount() > 3);
        grid->SetSelected(grid->Model()->RootNode(1), true);
        grid->SetSelected(grid->Model()->RootNode(2), true);
        const QStringList selected = r.form.SelectedBuildings();
        QCOMPARE(selected.size(), 2);
        QCOMPARE(BuildSelection::Get(inn), selected);
        r.Trigger(r.form.Action("actCarryForward"));
        TBulkFillDlg* rd = Dialog(&r.form);
        QVERIFY(rd);
        QStringList checked = rd->CheckedBuildings();
        checked.sort();
        QStringList expected = selected;
        expected.sort();
        QCOMPARE(checked, expected);
    }
};

QTEST_MAIN(TestBulkFill)
#include "TestBulkFill.moc"
