/*
 * Runs the purchased-resource register and its edit dialog on a demo database, as the buying
 * organization `inn` in a session with a working year. Before each test the organization's
 * purchases are deleted and four known rows are inserted, so every test starts from the same list.
 * The dialog is created once, and initTestCase replaces its supplier picker with a lambda
 * returning `pickOrg`. Dialogs are acted on through WhenModal callbacks, with message answers
 * queued in MessageSeam that must all be used by the end of each test.
 */
#include "FormOnce.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "PurResRec.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "VSTDateBox.h"
#include "VSTNumberBox.h"
#include "dPurRes.h"
#include "ePurRes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

class TestPurRes : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString inn = QStringLiteral("0234567890"); // the buying organization
    QString supplier;                           // an organization of the catalogue
    QString supplierName;
    TOrgRec pickOrg; // what the supplier picker returns next; empty: cancelled

    TestSession Session(int year) {
        TestSession s;
        s.inn = inn;
        s.year = year;
        return s;
    }
    // Selects the resource row of `id` in the resource list.
    void SelectResource(TdPurResForm& f, int id) {
        TreeModel* m = f.VST2()->Model();
        // Walks every node; with no match the focus stays where it was.
        for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n)) {
            if (n->Rec<TComResRec>().ACResID == id)
                f.VST2()->SetFocusedCell(n, 0);
        }
    }
    // Document numbers of the rows the purchase list shows, hidden rows left out.
    QStringList VisibleContracts(TdPurResForm& f) { return VisibleValues(f.VST1(), &TPurResRec::ADocNum); }
    // MAX over the matching rows, as the server prints it, e.g. '12.5000' for a price; 'none' when
    // no row matches or all the values are NULL.
    QString Stored(const QString& column, const QString& docNum) {
        return GetSQLStrFmt("SELECT COALESCE(MAX(" + column +
                                "), 'none') FROM Pur_resources WHERE org_UO_inn = %s "
                                "AND doc_num = %s",
                            {StrToSQL(inn), StrToSQL(docNum)});
    }
    // Selects and deletes the box's text before typing, so the number is replaced, not extended.
    static void SetNumber(TVSTNumberBox* box, const QString& text) {
        box->selectAll();
        box->del();
        TypeText(box, text);
    }

private slots:
    void initTestCase() {
        // Russian locale: the tests type '12,5', enter '31.02.2024' and expect ',50' as the
        // decimal part.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // The organization with the lowest INN serves as the supplier, so it is one of the
        // catalogue.
        QSqlQuery q = db->dm().query("SELECT org_inn, org_name FROM Organizations ORDER BY org_inn LIMIT 1");
        QVERIFY(q.next());
        supplier = q.value(0).toString();
        supplierName = q.value(1).toString();
        // The dialog is created once, so the hook set here serves every test; an empty pickOrg INN
        // means the picker was cancelled.
        CreateFormOnce<TePurResForm>().selectOrg = [this](TOrgRec& org) {
            if (pickOrg.AOrgINN.isEmpty())
                return false;
            org = pickOrg;
            return true;
        };
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        // Back to a cancelled picker.
        pickOrg = TOrgRec();
        // Removes what the previous test added or deleted before the rows are inserted again.
        ExecSQLFmt("DELETE FROM Pur_resources WHERE org_UO_inn = %s", {StrToSQL(inn)});
        // Resource 1: a purchase across the boundary of 2023 and 2024, one of 2024 only, one of a
        // supplier missing from the catalogue; resource 2: one of 2024.
        ExecSQLFmt(
            "INSERT INTO Pur_resources (cres_id, org_UO_inn, org_SP_inn, doc_num, bdate, edate, pres_price, "
            "pres_volume, act_recv) VALUES "
            "(1, %s, %s, 'across', '2023-07-01', '2024-06-30', 10.5, 1234.5678, 'act'), "
            "(1, %s, %s, 'y2024', '2024-01-01', '2024-12-31', 3, 0, NULL), "
            "(1, %s, '0000000000', 'unknown', '2024-01-01', '2024-12-31', 3, 0, NULL), "
            "(2, %s, %s, 'other', '2024-01-01', '2024-12-31', 7, 1, NULL)",
            {StrToSQL(inn), StrToSQL(supplier), StrToSQL(inn), StrToSQL(supplier), StrToSQL(inn),
             StrToSQL(inn), StrToSQL(supplier)});
    }
    void cleanup() { QCOMPARE(MessageSeam::pendingAnswers(), 0); }

    // The resources once and the purchases of the year in one statement each; a purchase valid
    // across the year boundary is listed in both years; a supplier missing from the catalogue
    // hides its purchase; the list shows the selected resource's purchases only.
    void listsPurchasesOfTheYear() {
        TestSession s = Session(2024);
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdPurResForm> w(s);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 2);
        // Adding needs a selected resource.
        QVERIFY(!w.Enabled(w.form.Action("actPurResIns")));
        QVERIFY(VisibleContracts(w.form).isEmpty());
        SelectResource(w.form, 1);
        QVERIFY(w.Enabled(w.form.Action("actPurResIns")));
        // Editing needs a focused purchase, which selecting a resource does not give.
        QVERIFY(!w.Enabled(w.form.Action("actPurResEdt")));
        QCOMPARE(w.form.lbResName()->text(), w.form.CurrComResRec()->ACResName);
        // 'unknown' is left out, though it belongs to resource 1 and to 2024.
        QCOMPARE(VisibleContracts(w.form).size(), 2);
        QVERIFY(VisibleContracts(w.form).contains("across") && VisibleContracts(w.form).contains("y2024"));
        SelectResource(w.form, 2);
        QCOMPARE(VisibleContracts(w.form), QStringList{"other"});

        SelectResource(w.form, 1);
        // The year is written back to the session. 'across', from 2023-07-01 to 2024-06-30, is the
        // only purchase reaching into 2023, and none reaches 2022.
        w.form.SetCurrYear(2023);
        QCOMPARE(s.year, 2023);
        QCOMPARE(VisibleContracts(w.form), QStringList{"across"});
        w.form.SetCurrYear(2022);
        QVERIFY(VisibleContracts(w.form).isEmpty());
    }

    // Cells: dates in the locale's form, money with two decimals and group separators, 0 empty.
    void cellTexts() {
        // Column 2 is the start date, 3 the end date (not set here, so empty), 4 the unit, 5 the
        // price in the locale's form with two decimals, and 6 the volume, empty for 0.
        TPurResRec r;
        r.AOrgSPName = supplierName;
        r.ABDate = QDateTime(QDate(2023, 7, 1), QTime(0, 0));
        r.ACRes.ACResEd = QStringLiteral("Гкал");
        r.APResPrice = Currency::fromDouble(1234.5);
        r.APResVolume = Currency::fromDouble(0);
        QCOMPARE(TdPurResForm::PurResText(r, 2), QStringLiteral("01.07.2023"));
        QCOMPARE(TdPurResForm::PurResText(r, 3), QString());
        QCOMPARE(TdPurResForm::PurResText(r, 4), QStringLiteral("Гкал"));
        QCOMPARE(TdPurResForm::PurResText(r, 5), QLocale().toString(1234.5, 'f', 2));
        QVERIFY(TdPurResForm::PurResText(r, 5).endsWith(QStringLiteral(",50")));
        QCOMPARE(TdPurResForm::PurResText(r, 6), QString());
    }

    // A new purchase: the checks in their order, tariff 0 refused, volume 0 accepted; the row
    // written with the dates of the year and shown.
    void addPurchase() {
        TestSession s = Session(2024);
        RegisterWindow<TdPurResForm> w(s);
        SelectResource(w.form, 2);
        QStringList messages;
        QString caption, unit;
        WhenModal<TePurResForm>([&](TePurResForm* f) {
            caption = f->windowTitle();
            unit = f->lbPriceEd()->text();
            QCOMPARE(f->edBDate()->DateTime().date(), QDate(2024, 1, 1));
            QCOMPARE(f->edEDate()->DateTime().date(), QDate(2024, 12, 31));
            MessageSeam::setNextAnswers({mrOk, mrOk, mrOk, mrOk, mrOk});
            f->actOK()->trigger();
            // Set only now, so the first OK found no supplier.
            pickOrg = TOrgRec{};
            pickOrg.AOrgINN = supplier;
            pickOrg.AOrgName = supplierName;
            f->btnOrgSP()->click();
            QCOMPARE(f->edOrgSP()->text(), supplierName);
            f->actOK()->trigger();
            // The apostrophe must survive quoting, both in the stored number and in the lookups by
            // number.
            f->edDocNum()->setText(QStringLiteral("Д-1/'24"));
            f->edEDate()->clear();
            f->actOK()->trigger();
            // 31 February does not exist, so the text is refused as not a date.
            f->edEDate()->setText(QStringLiteral("31.02.2024"));
            f->actOK()->trigger();
            f->edEDate()->SetDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
            // A tariff of 0 is refused, while a volume of 0 is accepted below.
            SetNumber(f->edPrice(), QStringLiteral("0"));
            f->actOK()->trigger();
            // Collected after the five refusals and before the OK that saves.
            for (const auto& m : MessageSeam::history())
                messages << m.text;
            SetNumber(f->edPrice(), QStringLiteral("12,5"));
            SetNumber(f->edVolume(), QStringLiteral("0"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actPurResIns"));
        const auto& res = *w.form.CurrComResRec();
        QCOMPARE(caption, res.ACResName);
        QCOMPARE(unit, QStringLiteral("руб./") + res.ACResEd);
        QCOMPARE(messages, (QStringList{"Не указан поставщик услуги", "Не введен номер документа",
                                        "Не введена дата окончания действия",
                                        "\"31.02.2024\" не является датой", "Не введен тариф"}));
        // Stored with four decimals: 12,5 typed becomes 12.5000.
        QCOMPARE(Stored("pres_price", "Д-1/'24"), QStringLiteral("12.5000"));
        QCOMPARE(Stored("pres_volume", "Д-1/'24"), QStringLiteral("0.0000"));
        QCOMPARE(Stored("org_SP_inn", "Д-1/'24"), supplier);
        QCOMPARE(Stored("edate", "Д-1/'24"), QStringLiteral("2024-12-31"));
        TPurResRec* added = w.form.CurrPurResRec();
        QVERIFY(added);
        QCOMPARE(added->ADocNum, QStringLiteral("Д-1/'24"));
        // The new record carries the id that the database gave the row.
        QCOMPARE(added->APResID, GetSQLIntFmt("SELECT pres_id FROM Pur_resources WHERE doc_num = %s",
                                              {StrToSQL(QStringLiteral("Д-1/'24"))}));
        QCOMPARE(TdPurResForm::PurResText(*added, 6), QString());
        // 'other' and the new purchase.
        QCOMPARE(VisibleContracts(w.form).size(), 2);
    }

    // Editing the tariff writes it; the volume the user did not touch keeps all its digits.
    void editKeepsUntouchedValues() {
        TestSession s = Session(2024);
        RegisterWindow<TdPurResForm> w(s);
        SelectResource(w.form, 1);
        // Finds the 'across' row of resource 1 in the purchase model.
        TreeNode* n = FindRow(w.model(), 1, QStringLiteral("across"));
        QVERIFY(n);
        w.form.VST1()->SetFocusedCell(n, 0);
        WhenModal<TePurResForm>([&](TePurResForm* f) {
            QCOMPARE(f->edOrgSP()->text(), supplierName);
            SetNumber(f->edPrice(), QStringLiteral("11,25"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actPurResEdt"));
        QCOMPARE(Stored("pres_price", "across"), QStringLiteral("11.2500"));
        QCOMPARE(Stored("pres_volume", "across"), QStringLiteral("1234.5678"));
        // The receipt act, not shown as edited, keeps its text.
        QCOMPARE(Stored("act_recv", "across"), QStringLiteral("act"));
        // The list's cell shows the new tariff in the locale's form.
        QCOMPARE(w.model()->OnGetText(*n, 5), QLocale().toString(11.25, 'f', 2));

        // Cancel writes nothing and leaves the row as it was.
        const int before = db->dm().monitor().sectionCount();
        WhenModal<TePurResForm>([&](TePurResForm* f) {
            SetNumber(f->edPrice(), QStringLiteral("99"));
            f->reject();
        });
        w.Trigger(w.form.Action("actPurResEdt"));
        // No statement section ran for the cancelled edit.
        QCOMPARE(db->dm().monitor().sectionCount(), before);
        // The node keeps the price of the earlier edit, not 99.
        QCOMPARE(n->Rec<TPurResRec>().APResPrice, Currency::fromDouble(11.25));
    }

    void deletePurchase() {
        TestSession s = Session(2024);
        RegisterWindow<TdPurResForm> w(s);
        SelectResource(w.form, 1);
        w.form.VST1()->SetFocusedCell(FindRow(w.model(), 1, QStringLiteral("y2024")), 0);
        // Answering No keeps the row.
        MessageSeam::setNextAnswer(mrNo);
        w.Trigger(w.form.Action("actPurResDel"));
        QCOMPARE(Stored("doc_num", "y2024"), QStringLiteral("y2024"));
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actPurResDel"));
        // Answering Yes to the confirmation deletes it.
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Удалить запись?"));
        QCOMPARE(Stored("doc_num", "y2024"), QStringLiteral("none"));
        QCOMPARE(VisibleContracts(w.form), QStringList{"across"});
    }
};

QTEST_MAIN(TestPurRes)
#include "TestPurRes.moc"
