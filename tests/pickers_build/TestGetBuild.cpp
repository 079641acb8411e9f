/*
 * Tests the dialog that lists the buildings an organization serves, on the demo database. It shows
 * the dialog for an INN, triggers its actions, clicks and types in its list and search field, and
 * reads back the rows, the window title and the Buildings table. The organizations are picked once
 * from the data in initTestCase, where the Buildings table is also snapshotted; the table is
 * restored before each test. Answers to message boxes are queued through MessageSeam. Modal
 * dialogs are driven by WhenModal callbacks registered before the action that opens them. The
 * statements sent are checked by counting the monitor's lines or sections before and after an
 * action.
 */
#include "BuildCompare.h"
#include "BuildFixtures.h"
#include "BuildRec.h"
#include "CommandRules.h"
#include "GetBuild.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "SQLUtils.h"
#include "TypeText.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

// The served housing stock on the demo database, driven through the dialog's actions and lists.
class TestGetBuild : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and released in cleanupTestCase; all tests share this one database.
    std::unique_ptr<TestDb> db;
    QString ownINN;    // the organization serving the most buildings
    QString otherINN;  // an organization whose INN begins with 0
    QString singleINN; // an organization serving one building

    // The stock of an organization in the order the dialog is expected to list it: town, street,
    // number order, then number text.
    QStringList StockGuids(const QString& inn) {
        return Rows(*db, QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '%1' "
                                        "ORDER BY addr_town, addr_street, addr_ord, addr_build")
                             .arg(inn));
    }
    // The house GUIDs of the list's top-level rows, in the order shown.
    static QStringList ListGuids(TGetBuildForm& f) {
        QStringList guids;
        TreeModel* m = f.VST1()->Model();
        for (int i = 0; i < m->RootNodeCount(); ++i)
            guids << m->RootNode(i)->Rec<TBuildRec>().AHOUSEGUID;
        return guids;
    }
    // A building with no serving organization gives the text 'null', so a detached building can be
    // told apart from an empty value.
    QString Owner(const QString& guid) {
        return Value(*db,
                     QStringLiteral("SELECT IFNULL(org_UO_inn, 'null') FROM Buildings WHERE HOUSEGUID = '%1'")
                         .arg(guid));
    }
    // Writes the building straight into the table. An empty inn stores NULL; otherwise the quoted
    // INN is stored. The new GUID is returned so that the test can pick the building later.
    QString InsertBuilding(const QString& aoguid, const QString& town, const QString& street,
                           const QString& number, int ord, const QString& inn) {
        const QString guid = NewGuidText();
        db->dm().execute(QStringLiteral("INSERT INTO Buildings (HOUSEGUID, AOGUID, addr_town, addr_street, "
                                        "addr_street_st, addr_build, addr_ord, org_UO_inn) VALUES "
                                        "('%1', '%2', '%3', '%4', 'ул.', '%5', %6, %7)")
                             .arg(guid, aoguid, town, street, number)
                             .arg(ord)
                             .arg(inn.isEmpty() ? QStringLiteral("NULL") : u'\'' + inn + u'\''));
        return guid;
    }
    // Adds the building through the address picker, as the user would.
    void AddThroughPicker(TGetBuildForm& f, const QString& guid) {
        bool picked = false;
        // Registered before the action, because the picker runs modally inside trigger and only
        // the callback can act on it.
        WhenModal<TGetBuildAllForm>([&](TGetBuildAllForm* p) { picked = PickBuilding(*db, p, guid); });
        f.actAdd()->trigger();
        // picked stays false when the picker never opened or the building could not be reached in
        // it, so the test fails here rather than in a later comparison.
        QVERIFY(picked);
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // The snapshot is taken before any test changes the table, so each restore returns to the
        // demo state.
        SnapshotBuildings(*db);
        ownINN = Value(*db, "SELECT org_UO_inn FROM Buildings WHERE org_UO_inn <> '' GROUP BY org_UO_inn "
                            "ORDER BY COUNT(*) DESC LIMIT 1");
        otherINN = Value(*db, "SELECT org_UO_inn FROM Buildings WHERE org_UO_inn LIKE '0%' LIMIT 1");
        singleINN = Value(*db, "SELECT org_UO_inn FROM Buildings WHERE org_UO_inn <> '' GROUP BY org_UO_inn "
                               "HAVING COUNT(*) = 1 ORDER BY org_UO_inn LIMIT 1");
        // The other two organizations must differ from ownINN; otherwise the reload and refusal
        // tests would compare a list with itself.
        QVERIFY(otherINN != ownINN && singleINN != ownINN && !otherINN.startsWith("<"));
    }
    void cleanupTestCase() { db.reset(); }
    // Undoes the previous test's owner changes and added buildings, and resets the queued answers
    // and message history.
    void init() {
        RestoreBuildings(*db);
        MessageSeam::reset();
    }

    void loadShowsTheOrganizationsStock() {
        TGetBuildForm f;
        f.ShowOrg(ownINN);
        const QStringList expected = StockGuids(ownINN);
        // More than 20 rows means the order check covers a real spread of towns, streets and
        // numbers.
        QVERIFY(expected.size() > 20);
        QCOMPARE(ListGuids(f), expected);
        QCOMPARE(f.windowTitle(), QStringLiteral("Обслуживаемый жилфонд (домов: %1)").arg(expected.size()));

        // Row texts: with a street and without one.
        const QStringList texts = RowTexts(f.VST1()->model());
        const QString withStreet =
            Value(*db, QStringLiteral("SELECT CONCAT(addr_town, ', ', addr_street_st, ' ', "
                                      "addr_street, ', ', addr_build) FROM Buildings "
                                      "WHERE HOUSEGUID = '%1'")
                           .arg(expected.first()));
        // The first row shows town, street type, street and number joined by ", ", the type and
        // street by a blank; a building without a street shows only town and number.
        QCOMPARE(texts.first(), withStreet);
        const QString noStreet =
            Value(*db, QStringLiteral("SELECT CONCAT(addr_town, ', ', addr_build) FROM Buildings "
                                      "WHERE org_UO_inn = '%1' AND addr_street = '' LIMIT 1")
                           .arg(ownINN));
        QVERIFY(texts.contains(noStreet));
        // Each row carries an icon in its decoration role.
        QVERIFY(!f.VST1()->model()->index(0, 0).data(Qt::DecorationRole).isNull());
        QVERIFY(f.VST1()->header()->isHidden());

        // The actions are enabled through CommandRules, so the rules must be evaluated before
        // isEnabled is read. With no row focused, OK and Delete are off and Add is on.
        CommandRules::instance().evaluate();
        QVERIFY(!f.actOK()->isEnabled());
        QVERIFY(!f.actDel()->isEnabled());
        QVERIFY(f.actAdd()->isEnabled());
        // The list's context menu holds exactly Add and Delete, in that order.
        QCOMPARE(f.pmList()->actions(), (QList<QAction*>{f.actAdd(), f.actDel()}));
    }

    // The dialog is kept between uses: shown for another organization it must not keep the old list.
    void reloadOnlyForAnotherOrganization() {
        TGetBuildForm f;
        f.ShowOrg(ownINN);
        TreeNode* third = f.VST1()->Model()->RootNode(2);
        f.VST1()->SetFocusedCell(third, 0);

        // The section count is unchanged after showing the same INN again, which proves nothing
        // was queried, and the focused third row stays current.
        const int statements = db->dm().monitor().sectionCount();
        f.ShowOrg(ownINN);
        QCOMPARE(db->dm().monitor().sectionCount(), statements);
        QVERIFY(f.CurrBuild() == &third->Rec<TBuildRec>());

        // Another organization reloads the list and drops the current row.
        f.ShowOrg(otherINN);
        QCOMPARE(ListGuids(f), StockGuids(otherINN)); // an INN beginning with 0 keeps its zero
        QCOMPARE(f.windowTitle(),
                 QStringLiteral("Обслуживаемый жилфонд (домов: %1)").arg(StockGuids(otherINN).size()));
        QCOMPARE(f.CurrBuild(), nullptr);

        const int before = db->dm().monitor().sectionCount();
        // An empty INN empties the list and sets the title without a count, again without a query.
        f.ShowOrg(QString());
        QCOMPARE(db->dm().monitor().sectionCount(), before);
        QCOMPARE(f.VST1()->Model()->RootNodeCount(), 0);
        QCOMPARE(f.windowTitle(), QStringLiteral("Обслуживаемый жилфонд"));
    }

    // A click on a row must enable OK. A double click must close the dialog and copy that row into
    // the caller's record, with level 1 and the address fields that the table gives joined by '|'.
    void doubleClickReturnsTheRow() {
        TBuildRec chosen;
        // A placeholder GUID shows whether the record was overwritten.
        chosen.AHOUSEGUID = QStringLiteral("прежний");
        bool okEnabled = false;
        QString guid;
        WhenModal<TGetBuildForm>([&](TGetBuildForm* f) {
            TreeNode* row = f->VST1()->Model()->RootNode(1);
            guid = row->Rec<TBuildRec>().AHOUSEGUID;
            // Clicks go to the viewport at the centre of the row's rectangle, where the view
            // receives mouse events.
            const QPoint at = f->VST1()->visualRect(f->VST1()->Model()->IndexOf(row)).center();
            QTest::mouseClick(f->VST1()->viewport(), Qt::LeftButton, {}, at);
            CommandRules::instance().evaluate();
            okEnabled = f->actOK()->isEnabled();
            QTest::mouseDClick(f->VST1()->viewport(), Qt::LeftButton, {}, at);
        });
        // SelectServedBuild returns true when a row was chosen and false on Cancel.
        QVERIFY(SelectServedBuild(chosen, ownINN));
        QVERIFY(okEnabled);
        QCOMPARE(chosen.AHOUSEGUID, guid);
        QCOMPARE(chosen.ALevel, qint16(1));
        QCOMPARE(chosen.AAddrTown + '|' + chosen.AAddrStrNm + '|' + chosen.AAddrStrSt + '|' +
                     chosen.AAddrBuild + '|' + QString::number(chosen.AAddrOrd) + '|' + chosen.AAOGUID,
                 Value(*db, QStringLiteral(
                                "SELECT CONCAT_WS('|', addr_town, addr_street, addr_street_st, addr_build, "
                                "addr_ord, AOGUID) FROM Buildings WHERE HOUSEGUID = '%1'")
                                .arg(guid)));

        // Cancel leaves the caller's record alone; the same dialog comes back with its selection.
        TBuildRec untouched;
        untouched.AHOUSEGUID = QStringLiteral("прежний");
        const TBuildRec* stillSelected = nullptr;
        WhenModal<TGetBuildForm>([&](TGetBuildForm* f) {
            stillSelected = f->CurrBuild();
            f->actCancel()->trigger();
        });
        QVERIFY(!SelectServedBuild(untouched, ownINN));
        QCOMPARE(untouched.AHOUSEGUID, QStringLiteral("прежний"));
        QVERIFY(stillSelected && stillSelected->AHOUSEGUID == guid);
    }

    // The search field shows the buildings whose address holds the typed words, and a row it
    // hides is no longer chosen; Enter in it goes to the first row shown, and Enter on a
    // highlighted row chooses it as OK does.
    void searchAndEnterChooseTheRow() {
        TBuildRec chosen;
        QString wanted;
        QStringList shown;
        int listed = 0;
        bool firstHidden = false;
        bool okAfterHiding = false;
        WhenModal<TGetBuildForm>([&](TGetBuildForm* f) {
            TVSTree* grid = f->VST1();
            TreeModel* m = grid->Model();
            listed = m->RootNodeCount();
            // The last row is the target, so the first row, focused next, can be hidden by the
            // search.
            const TBuildRec& target = m->RootNode(listed - 1)->Rec<TBuildRec>();
            wanted = target.AHOUSEGUID;
            grid->SetFocusedCell(m->RootNode(0), 0);
            // Lower case and words in another order find it too.
            TypeText(f->edSearch(), target.AAddrBuild.toLower() + u' ' + target.AAddrStrNm.toLower());
            // Walks only the rows that the filter leaves visible.
            for (TreeNode* n = grid->GetFirstVisible(); n; n = grid->GetNextVisible(n))
                shown << n->Rec<TBuildRec>().AHOUSEGUID;
            firstHidden = !shown.contains(m->RootNode(0)->Rec<TBuildRec>().AHOUSEGUID);
            CommandRules::instance().evaluate();
            okAfterHiding = f->actOK()->isEnabled();
            // Enter in the search field moves to the first shown row. Enter in the list then
            // chooses it and closes the dialog, so the chosen GUID must equal shown.first().
            QTest::keyClick(f->edSearch(), Qt::Key_Return);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QVERIFY(SelectServedBuild(chosen, ownINN));
        QVERIFY(listed > 1);
        QVERIFY(shown.contains(wanted));
        QVERIFY(shown.size() < listed);
        QCOMPARE(okAfterHiding, !firstHidden); // the highlighted first row, hidden, is not chosen
        QCOMPARE(chosen.AHOUSEGUID, shown.first());
        // Clearing the field shows the whole list again.
        int visible = 0;
        WhenModal<TGetBuildForm>([&](TGetBuildForm* f) {
            f->edSearch()->clear();
            for (TreeNode* n = f->VST1()->GetFirstVisible(); n; n = f->VST1()->GetNextVisible(n))
                ++visible;
            // Cancelled so that chosen is left as it was and the call returns false.
            f->actCancel()->trigger();
        });
        QVERIFY(!SelectServedBuild(chosen, ownINN));
        QCOMPARE(visible, listed);
    }

    // Takes the first unserved, current building on a named street and adds it through the picker.
    // The owner must be written by exactly that UPDATE, the row inserted, the title count raised
    // by one, and the new row current with level 1.
    void addUnservedBuilding() {
        const QString guid = Value(*db, "SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn IS NULL AND actual "
                                        "AND addr_street <> '' ORDER BY addr_street, addr_ord LIMIT 1");
        TGetBuildForm f;
        f.ShowOrg(ownINN);
        const int before = f.VST1()->Model()->RootNodeCount();
        // The line count taken now lets MonitorSince show only the statements that the add sends.
        const qsizetype lines = db->dm().monitor().lines().size();
        AddThroughPicker(f, guid);

        QCOMPARE(Owner(guid), ownINN);
        QVERIFY(MonitorSince(*db, lines)
                    .contains(QStringLiteral("UPDATE Buildings SET org_UO_inn = '%1' WHERE HOUSEGUID = '%2'")
                                  .arg(ownINN, guid)));
        QCOMPARE(f.VST1()->Model()->RootNodeCount(), before + 1);
        QCOMPARE(f.windowTitle(), QStringLiteral("Обслуживаемый жилфонд (домов: %1)").arg(before + 1));
        QVERIFY(f.CurrBuild() && f.CurrBuild()->AHOUSEGUID == guid);
        QCOMPARE(f.CurrBuild()->ALevel, qint16(1));
        // Sorted again, the new row is not simply appended.
        TreeModel* m = f.VST1()->Model();
        // The new row must not simply land last. The loop then checks that every neighbouring pair
        // is in CompareBuildRows order and names the failing index.
        QVERIFY(f.VST1()->GetFirstSelected() != m->RootNode(m->RootNodeCount() - 1));
        for (int i = 1; i < m->RootNodeCount(); ++i)
            QVERIFY2(
                CompareBuildRows(m->RootNode(i - 1)->Rec<TBuildRec>(), m->RootNode(i)->Rec<TBuildRec>()) <= 0,
                qPrintable(QString::number(i)));
    }

    // The list may be stale: a building still listed was detached elsewhere and is picked again.
    void addListedBuildingSelectsItAndWritesNothing() {
        TGetBuildForm f;
        f.ShowOrg(ownINN);
        // Row 5 is detached in the table while the dialog still lists it. Adding it again must
        // only focus the existing row: the count stays, no UPDATE is sent, and the owner stays
        // NULL.
        TreeNode* listed = f.VST1()->Model()->RootNode(5);
        const QString guid = listed->Rec<TBuildRec>().AHOUSEGUID;
        db->dm().execute(
            QStringLiteral("UPDATE Buildings SET org_UO_inn = NULL WHERE HOUSEGUID = '%1'").arg(guid));
        const qsizetype lines = db->dm().monitor().lines().size();
        const int before = f.VST1()->Model()->RootNodeCount();

        AddThroughPicker(f, guid);
        QVERIFY(f.CurrBuild() == &listed->Rec<TBuildRec>());
        QCOMPARE(f.VST1()->Model()->RootNodeCount(), before);
        QVERIFY(!MonitorSince(*db, lines).contains(QStringLiteral("UPDATE Buildings")));
        QCOMPARE(Owner(guid), QStringLiteral("null"));
    }

    // Whoever serves the building, the pick is refused with a message and the picker stays open.
    void pickerRefusesServedBuildings_data() {
        QTest::addColumn<bool>("own");
        QTest::newRow("served by this organization") << true;
        QTest::newRow("served by another organization") << false;
    }
    void pickerRefusesServedBuildings() {
        QFETCH(bool, own);
        const QString owner = own ? ownINN : otherINN;
        const QString guid = Value(
            *db, QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '%1' AND actual LIMIT 1")
                     .arg(owner));
        TGetBuildForm f;
        f.ShowOrg(ownINN);
        const int before = f.VST1()->Model()->RootNodeCount();
        const qsizetype lines = db->dm().monitor().lines().size();
        bool stillOpen = false;
        // One queued OK answers the refusal message, so the message box does not wait for input.
        MessageSeam::setNextAnswers({mrOk});
        WhenModal<TGetBuildAllForm>([&](TGetBuildAllForm* p) {
            QVERIFY(PickBuilding(*db, p, guid));
            // Read inside the callback, while the picker still runs, to show that the refusal kept
            // it open.
            stillOpen = p->isVisible();
        });
        f.actAdd()->trigger();

        QVERIFY(stillOpen);
        QCOMPARE(MessageSeam::history().size(), 1);
        // The text depends on the owner: the own case names no INN, the other case names the other
        // organization's INN.
        QCOMPARE(MessageSeam::history().first().text,
                 own ? QStringLiteral("Дом уже есть в перечне обслуживаемых домов")
                     : QStringLiteral("Вы не можете выбрать данный дом, т.к. он уже закреплен за другой "
                                      "организацией (ИНН %1)")
                           .arg(otherINN));
        QCOMPARE(f.VST1()->Model()->RootNodeCount(), before);
        QVERIFY(!MonitorSince(*db, lines).contains(QStringLiteral("UPDATE Buildings")));
        QCOMPARE(Owner(guid), owner);
    }

    // The context menu's command and the Delete key in the list ask the same.
    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("key");
        QTest::newRow("Yes") << int(mrYes) << false;
        QTest::newRow("No") << int(mrNo) << false;
        QTest::newRow("Yes, Delete key") << int(mrYes) << true;
        QTest::newRow("No, Delete key") << int(mrNo) << true;
    }
    // singleINN serves one building, so a Yes leaves an empty list and a title count of 0. The
    // dialog is shown and made active so that the Delete key reaches the list.
    void deleteAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, key);
        TGetBuildForm f;
        f.ShowOrg(singleINN);
        f.show();
        QApplication::setActiveWindow(&f);
        QCOMPARE(f.VST1()->Model()->RootNodeCount(), 1);
        TreeNode* row = f.VST1()->Model()->RootNode(0);
        const TBuildRec build = row->Rec<TBuildRec>();
        f.VST1()->SetFocusedCell(row, 0);
        CommandRules::instance().evaluate();
        QVERIFY(f.actDel()->isEnabled());

        // The queued answer replies to the confirmation, which both the command and the key must
        // ask.
        MessageSeam::setNextAnswers({answer});
        if (key) {
            f.VST1()->setFocus();
            QTest::keyClick(f.VST1(), Qt::Key_Delete);
        } else {
            f.actDel()->trigger();
        }
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().first().text,
                 QStringLiteral("Удалить здание %1\r\nиз списка обслуживаемых домов?")
                     .arg(BuildAddrText(build)));
        // Yes detaches the building, so its owner becomes NULL and its row goes; No leaves both as
        // they were.
        const bool yes = answer == mrYes;
        QCOMPARE(Owner(build.AHOUSEGUID), yes ? QStringLiteral("null") : singleINN);
        QCOMPARE(f.VST1()->Model()->RootNodeCount(), yes ? 0 : 1);
        QCOMPARE(f.windowTitle(), QStringLiteral("Обслуживаемый жилфонд (домов: %1)").arg(yes ? 0 : 1));
        QVERIFY(Value(*db, QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE HOUSEGUID = '%1'")
                               .arg(build.AHOUSEGUID)) == "1"); // the building itself stays
        // With the only row removed nothing is current, so OK turns off. After No the row stays
        // focused and OK stays on.
        CommandRules::instance().evaluate();
        QCOMPARE(f.actOK()->isEnabled(), !yes);
    }

    // 9 before 10 by number, 10 before 10а by text, a building without a street first in its town —
    // whatever order the rows were added in.
    void addSortsTheList() {
        // Any street with current buildings serves as the address object, so the picker can reach
        // the inserted buildings under it.
        const QString street =
            Value(*db, "SELECT AOGUID FROM AddrObj WHERE AOLEVEL = 7 AND build_count_actual > 0 "
                       "ORDER BY FORMALNAME LIMIT 1");
        const QString town = QStringLiteral("г.Тестовый");
        const QString inn = QStringLiteral("7700000001");
        // Two buildings start served by a fresh INN, and the two unserved ones are added through
        // the picker with the streetless one last, so insertion order cannot explain the expected
        // order.
        InsertBuilding(street, town, QStringLiteral("Лесная"), QStringLiteral("10а"), 10, inn);
        InsertBuilding(street, town, QStringLiteral("Лесная"), QStringLiteral("10"), 10, inn);
        const QString nine =
            InsertBuilding(street, town, QStringLiteral("Лесная"), QStringLiteral("9"), 9, {});
        const QString noStreet = InsertBuilding(street, town, QString(), QStringLiteral("5"), 5, {});

        TGetBuildForm f;
        f.ShowOrg(inn);
        AddThroughPicker(f, nine);
        AddThroughPicker(f, noStreet);
        QCOMPARE(RowTexts(f.VST1()->model()),
                 (QStringList{"г.Тестовый, 5", "г.Тестовый, ул. Лесная, 9", "г.Тестовый, ул. Лесная, 10",
                              "г.Тестовый, ул. Лесная, 10а"}));
        // The building added last is current after the re-sort, though it lands in the first row.
        QVERIFY(f.CurrBuild() && f.CurrBuild()->AHOUSEGUID == noStreet);
    }
};

// QTEST_MAIN creates a QApplication, which the dialogs and their widgets need.
QTEST_MAIN(TestGetBuild)
#include "TestGetBuild.moc"
