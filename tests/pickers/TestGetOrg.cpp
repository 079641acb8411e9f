/*
 * Drives the organization picker that SelectOrg shows, on a database holding the demo content plus
 * the picker fixtures. Each test queues its widget actions with WhenModal before calling
 * SelectOrg, because that call blocks while the dialog is open. The action stores what it sees in
 * locals captured by reference, and the checks run after SelectOrg returns. The picker object is
 * kept in FormOnceSlot between calls, and MessageSeam records the error boxes shown.
 */
#include "CommandRules.h"
#include "FormOnce.h"
#include "GetOrg.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "OrgFixtures.h"
#include "TestDb.h"
#include "TypeText.h"

#include "VSTree.h"
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Clearing first makes the typed text replace the earlier search, and Return then asks for the
// search.
void Search(TGetOrgForm* f, const QString& text) {
    f->edSearch()->clear();
    TypeText(f->edSearch(), text);
    QTest::keyClick(f->edSearch(), Qt::Key_Return);
}

// One 'name|INN' string per row, taken from columns 0 and 1, in the order the list shows.
QStringList RowTexts(TGetOrgForm* f) {
    QStringList rows;
    const QAbstractItemModel* m = f->VST1()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + u'|' + m->index(r, 1).data().toString();
    return rows;
}

// The centre of the row's first cell in viewport coordinates, which is where mouse clicks on the
// list must land.
QPoint RowCentre(TGetOrgForm* f, int row) {
    return f->VST1()->visualRect(f->VST1()->model()->index(row, 0)).center();
}

// Returns the toolbar button that shows the action, so a test can press it as the user does;
// returns nullptr when no toolbar carries the action.
QToolButton* ButtonOf(TGetOrgForm* f, QAction* action) {
    for (QToolBar* bar : f->findChildren<QToolBar*>())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            return b;
    return nullptr;
}

} // namespace

// The organization picker on a real database, driven through its widgets.
class TestGetOrg : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;

    int MonitorLines() { return int(db->dm().monitor().lines().size()); }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        InsertPickerOrgs();
    }
    void cleanupTestCase() { db.reset(); }
    // Every test starts before the first call: the picker kept by an earlier test is destroyed, so
    // that no test depends on which ran before it.
    void init() {
        MessageSeam::reset();
        // Deleting the kept picker makes the next SelectOrg build a new one; when no picker is
        // kept, deleting a null pointer does nothing.
        delete FormOnceSlot<TGetOrgForm>().data();
    }

    // The first call: an empty list, then a search and a double click.
    void firstCallSearchAndDoubleClick() {
        TOrgRec org;
        // The picker must overwrite this value, which shows that the record is filled from the
        // chosen row.
        org.AOrgINN = QStringLiteral("прежний");
        // Each observation starts at the opposite of its expected value, so an action that never
        // runs fails the checks.
        int firstRows = -1;
        bool findAtStart = true, findOneLetter = true, findTwoLetters = false;
        bool okAfterSearch = true, okAfterClick = false;
        int linesBefore = 0, linesAfterOneLetter = 0;
        QStringList rows, headers;
        QList<int> widths;
        QString status;
        WhenModal<TGetOrgForm>([&](TGetOrgForm* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Выбор организации"));
            firstRows = f->VST1()->model()->rowCount();
            CommandRules::instance().evaluate();
            findAtStart = f->actFind()->isEnabled();

            linesBefore = MonitorLines();
            // ' Ж ' holds one letter among blanks, which is too short for a search: Find stays
            // disabled and the monitor line count must not change.
            Search(f, QStringLiteral(" Ж "));
            CommandRules::instance().evaluate();
            findOneLetter = f->actFind()->isEnabled();
            linesAfterOneLetter = MonitorLines();

            // Typing at the end gives ' Ж и', two letters apart, and that enables Find.
            TypeText(f->edSearch(), QStringLiteral("и"));
            CommandRules::instance().evaluate();
            findTwoLetters = f->actFind()->isEnabled();
            // 'Подрядчик' appears in the full names of the two contractors, and the list shows
            // them ordered by name.
            Search(f, QStringLiteral("Подрядчик"));
            rows = RowTexts(f);
            for (int c = 0; c < 2; ++c) {
                headers << f->VST1()->model()->headerData(c, Qt::Horizontal).toString();
                widths << f->VST1()->header()->sectionSize(c);
            }
            okAfterSearch = f->actOK()->isEnabled();

            // Row 1 is 'Жилосервис', so the status line then shows its full name.
            QTest::mouseClick(f->VST1()->viewport(), Qt::LeftButton, {}, RowCentre(f, 1));
            CommandRules::instance().evaluate();
            okAfterClick = f->actOK()->isEnabled();
            status = f->StatusText();
            // The double click accepts the dialog, so SelectOrg returns true with that row copied
            // into org.
            QTest::mouseDClick(f->VST1()->viewport(), Qt::LeftButton, {}, RowCentre(f, 1));
        });
        QVERIFY(SelectOrg(org));
        QCOMPARE(firstRows, 0);
        QVERIFY(!findAtStart);
        QVERIFY(!findOneLetter);
        QCOMPARE(linesAfterOneLetter, linesBefore); // Enter ran no query
        QVERIFY(findTwoLetters);
        QCOMPARE(rows, (QStringList{"Жил_сервис|1234567894", "Жилосервис|5000000001"}));
        QCOMPARE(headers, (QStringList{"Наименование", "ИНН"}));
        QCOMPARE(widths, (QList<int>{250, 80}));
        QVERIFY(!okAfterSearch); // no row is selected after a search
        QVERIFY(okAfterClick);
        QCOMPARE(status, QStringLiteral("Подрядчик два"));
        QCOMPARE(org.AOrgINN, QStringLiteral("5000000001"));
        QCOMPARE(org.AOrgName, QStringLiteral("Жилосервис"));
        QCOMPARE(org.AOTypeName, QStringLiteral("Подрядная организация"));
    }

    void okCopiesTheWholeCard() {
        TOrgRec org;
        WhenModal<TGetOrgForm>([&](TGetOrgForm* f) {
            Search(f, QStringLiteral("Артаньян"));
            QTest::mouseClick(f->VST1()->viewport(), Qt::LeftButton, {}, RowCentre(f, 0));
            CommandRules::instance().evaluate();
            // Clicking the OK toolbar button, rather than triggering the action, also checks that
            // the button is wired to the action.
            QTest::mouseClick(ButtonOf(f, f->actOK()), Qt::LeftButton);
        });
        QVERIFY(SelectOrg(org));
        QCOMPARE(org.AOrgINN, QStringLiteral("0123456788"));
        QCOMPARE(org.AOrgAbout, QStringLiteral("О нас\nвторая строка"));
        QCOMPARE(org.ARegDate, QDateTime(QDate(2003, 4, 5), QTime(0, 0)));
        QCOMPARE(org.ASRO3Http, QStringLiteral("sro3.example"));
        QVERIFY(org.AEMailHide);
    }

    void cancelLeavesRecordAndReopenKeepsList_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("Cancel button") << false;
    }
    void cancelLeavesRecordAndReopenKeepsList() {
        QFETCH(bool, byEscape);
        TOrgRec org;
        org.AOrgINN = QStringLiteral("7707083893");
        org.AOrgName = QStringLiteral("как было");
        const TOrgRec before = org;
        TGetOrgForm* first = nullptr;
        WhenModal<TGetOrgForm>([&](TGetOrgForm* f) {
            first = f;
            Search(f, QStringLiteral("Подрядчик"));
            QTest::mouseClick(f->VST1()->viewport(), Qt::LeftButton, {}, RowCentre(f, 0));
            // Both ways must close the dialog without accepting it, even though a row is selected.
            if (byEscape)
                QTest::keyClick(f->VST1(), Qt::Key_Escape);
            else
                QTest::mouseClick(ButtonOf(f, f->actCancel()), Qt::LeftButton);
            QVERIFY(!f->isVisible());
        });
        QVERIFY(!SelectOrg(org));
        QVERIFY(org == before);

        TGetOrgForm* second = nullptr;
        QString search;
        QStringList rows;
        WhenModal<TGetOrgForm>([&](TGetOrgForm* f) {
            second = f;
            search = f->edSearch()->text();
            rows = RowTexts(f);
            f->reject();
        });
        QVERIFY(!SelectOrg(org));
        QVERIFY(first);
        // The second call shows the same dialog object, which still holds the last search and its
        // list.
        QCOMPARE(second, first);
        QCOMPARE(search, QStringLiteral("Подрядчик"));
        QCOMPARE(rows, (QStringList{"Жил_сервис|1234567894", "Жилосервис|5000000001"}));
    }

    void failedSearchLeavesListEmpty() {
        TOrgRec org;
        QStringList before, after;
        WhenModal<TGetOrgForm>([&](TGetOrgForm* f) {
            Search(f, QStringLiteral("Подрядчик"));
            before = RowTexts(f);
            // With Org_types renamed, the search query fails and the queued mrOk answers the error
            // box. The table is renamed back before any later check, so the tests that follow
            // still find it.
            QVERIFY(db->exec("RENAME TABLE Org_types TO Org_types_away"));
            MessageSeam::setNextAnswer(mrOk);
            Search(f, QStringLiteral("Подрядчик"));
            QVERIFY(db->exec("RENAME TABLE Org_types_away TO Org_types"));
            after = RowTexts(f);
            QVERIFY(f->isVisible());
            f->reject();
        });
        QVERIFY(!SelectOrg(org));
        QCOMPARE(before.size(), 2);
        QCOMPARE(after, QStringList());
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().first().style, MessageSeam::Style::ErrorBox);
    }
};

QTEST_MAIN(TestGetOrg)
#include "TestGetOrg.moc"
