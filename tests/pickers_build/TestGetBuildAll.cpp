/*
 * Exercises the building picker form against the shared demo database: its lazily loaded address
 * tree, the building list for a chosen street, the modal picker flow through SelectBuild, and the
 * new-building dialog it opens. Each test starts from a snapshot of the Buildings table, restored
 * by init, so changes one test makes to buildings do not reach the next. SQL statements are
 * counted through the monitor's sections, so tests can assert that an action read the database
 * exactly once or not at all. Modal dialogs are driven by callbacks registered with WhenModal
 * before the call that opens them, and message boxes are answered and recorded through
 * MessageSeam.
 */
#include "AddrImages.h"
#include "BuildFixtures.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "NewBuild.h"
#include "TypeText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// The address tree, the building list and the new building dialog on the demo database.
class TestGetBuildAll : public QObject {
    Q_OBJECT
private:
    // One database for the whole class, created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestDb> db;

    // Returns the AOGUID of the first AddrObj row matching the given WHERE fragment; the fragment
    // is spliced into the SQL as it stands, so string literals in it must carry their own quotes.
    QString Guid(const QString& where) {
        return Value(*db, QStringLiteral("SELECT AOGUID FROM AddrObj WHERE ") + where +
                              QStringLiteral(" LIMIT 1"));
    }
    // Statements issued so far on the program's connection, as counted by the monitor; tests
    // compare two readings to count the reads an action made.
    int Statements() { return db->dm().monitor().sectionCount(); }
    // Finds the child whose display text equals text; a null parent means the model's top level.
    // Returns null when no child matches or when the level has not been loaded yet.
    static TreeNode* Child(TreeNode* parent, const QString& text, TLazyTreeModel* m) {
        const int count = parent ? parent->ChildCount() : m->RootNodeCount();
        for (int i = 0; i < count; ++i) {
            TreeNode* n = parent ? parent->Child(i) : m->RootNode(i);
            if (m->IndexOf(n).data().toString() == text)
                return n;
        }
        return nullptr;
    }
    // Display texts of the loaded children in model order; parent must not be null.
    static QStringList ChildTexts(TreeNode* parent, TLazyTreeModel* m) {
        QStringList texts;
        for (int i = 0; i < parent->ChildCount(); ++i)
            texts << m->IndexOf(parent->Child(i)).data().toString();
        return texts;
    }
    // Clicks and then double-clicks at the centre of the row's visual rectangle, so the row must
    // be laid out in a shown view.
    static void DoubleClick(QTreeView* view, const QModelIndex& index) {
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // Icons are compared by cache key, so a row's image is matched to one of the AddrImage
    // entries, or to a null QIcon when it has none.
    static qint64 IconKey(const QModelIndex& index) {
        return index.data(Qt::DecorationRole).value<QIcon>().cacheKey();
    }

private slots:
    void initTestCase() {
        // Built once with the demo content; the snapshot taken here is what init restores before
        // every test.
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        SnapshotBuildings(*db);
    }
    void cleanupTestCase() { db.reset(); }
    // Runs before each test so buildings retired, renamed or inserted by an earlier test are back,
    // and the message history holds only this test's messages.
    void init() {
        RestoreBuildings(*db);
        MessageSeam::reset();
    }

    void treeLoadsOneLevelAtATime() {
        TGetBuildAllForm f;
        TLazyTreeModel* m = f.AddrModel();
        int before = Statements();
        f.LoadTop();
        // The second LoadTop must not read again: two calls cost exactly one statement.
        f.LoadTop();
        QCOMPARE(Statements(), before + 1);
        // The empty region (no children, no buildings) is not listed.
        QCOMPARE(RowTexts(m), QStringList{"35. Приозёрная обл"});
        // The region is listed but not loaded: it has no child nodes yet, while hasChildren still
        // reports that it can be expanded.
        TreeNode* region = m->RootNode(0);
        QCOMPARE(region->ChildCount(), 0);
        QVERIFY(m->hasChildren(m->IndexOf(region)));
        QCOMPARE(IconKey(m->IndexOf(region)), AddrImage(0).cacheKey());
        // The buildings tab stays hidden and the status blank until a street's buildings are
        // shown.
        QVERIFY(!f.pcMain()->isTabVisible(1));
        QCOMPARE(f.lbStatus()->text(), QStringLiteral(" "));

        before = Statements();
        // Monitor lines recorded before the expand, so MonitorSince yields only the SQL the expand
        // produced.
        const qsizetype lines = db->dm().monitor().lines().size();
        f.VST1()->expand(m->IndexOf(region));
        QCOMPARE(Statements(), before + 1);
        // Children are read by parent GUID, higher levels first, so the city comes before the
        // districts.
        QVERIFY(MonitorSince(*db, lines)
                    .contains(QStringLiteral("AND PARENTGUID = '%1'\r\nORDER BY AOLEVEL DESC, FORMALNAME")
                                  .arg(region->Rec<TAddrObjRec>().AAOGUID)));
        QCOMPARE(ChildTexts(region, m), (QStringList{"Озёрск г.", "Заречный р-н.", "Озёрский р-н."}));
        QCOMPARE(IconKey(m->IndexOf(region->Child(0))), AddrImage(2).cacheKey());
        QCOMPARE(IconKey(m->IndexOf(region->Child(1))), AddrImage(1).cacheKey());

        // Collapsing keeps the children; expanding again reads nothing.
        f.VST1()->collapse(m->IndexOf(region));
        f.VST1()->expand(m->IndexOf(region));
        QCOMPARE(Statements(), before + 1);
        QCOMPARE(region->ChildCount(), 3);

        // Expanding a city loads every child object it has in AddrObj; the count is checked
        // against the table directly.
        TreeNode* city = region->Child(0);
        QCOMPARE(city->ChildCount(), 0);
        f.VST1()->expand(m->IndexOf(city));
        QCOMPARE(city->ChildCount(),
                 Value(*db, QStringLiteral("SELECT COUNT(*) FROM AddrObj WHERE PARENTGUID = '%1'")
                                .arg(city->Rec<TAddrObjRec>().AAOGUID))
                     .toInt());
        QVERIFY(IconKey(m->IndexOf(city->Child(0))) == QIcon().cacheKey()); // streets have no image
        QVERIFY(!m->hasChildren(m->IndexOf(city->Child(0))));
    }

    // Objects without child objects and without current buildings never appear.
    void emptyObjectsAndOldBuildingsAbsent() {
        // Retires every building of one street, so that street is left with no current buildings
        // and must vanish from its village.
        const QString polevaya = Guid("FORMALNAME = 'Полевая'");
        db->dm().execute(QStringLiteral("UPDATE Buildings SET actual = 0 WHERE AOGUID = '%1'").arg(polevaya));
        const QString lenina = Guid("FORMALNAME = 'Ленина'");
        // Retires just one building of Ленина; the street keeps its other current buildings and
        // stays listed.
        const QString oldOne = Value(
            *db, QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE AOGUID = '%1' LIMIT 1").arg(lenina));
        db->dm().execute(
            QStringLiteral("UPDATE Buildings SET actual = 0 WHERE HOUSEGUID = '%1'").arg(oldOne));

        TGetBuildAllForm f;
        // OpenAddrObj loads the path down to the given object and returns its node, or null when
        // it cannot reach it.
        TreeNode* district = OpenAddrObj(*db, &f, Guid("FORMALNAME = 'Заречный'"));
        QVERIFY(district);
        QCOMPARE(ChildTexts(district, f.AddrModel()),
                 (QStringList{"Берёзовка с.", "Ключи д."})); // no Пустошь
        // The district is already loaded by OpenAddrObj; the village still has to be expanded
        // before its children exist.
        TreeNode* village = Child(district, "Берёзовка с.", f.AddrModel());
        f.VST1()->expand(f.AddrModel()->IndexOf(village));
        QCOMPARE(ChildTexts(village, f.AddrModel()),
                 QStringList{"Центральная ул."}); // Полевая has none current

        QVERIFY(OpenAddrObj(*db, &f, lenina));
        // ShowBuildings fills the second list with the current buildings of the open street only.
        f.ShowBuildings();
        const int current =
            Value(*db,
                  QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE AOGUID = '%1' AND actual").arg(lenina))
                .toInt();
        QCOMPARE(f.VST2()->Model()->RootNodeCount(), current);
        QVERIFY(!BuildRow(f.VST2(), oldOne));
        // The status line reads the street's full address followed by the count of listed
        // buildings.
        QCOMPARE(f.lbStatus()->text(), QStringLiteral("г. Озёрск, ул. Ленина (домов: %1)").arg(current));
    }

    // A street's town is what the address register wrote into its buildings.
    void addressTextsMatchTheBuildings() {
        TGetBuildAllForm f;
        f.LoadTop();
        TLazyTreeModel* m = f.AddrModel();
        // Expanding while walking works because GetNext visits the children the expand just added,
        // so one pass loads every level.
        for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n))
            f.VST1()->expand(m->IndexOf(n)); // loads the whole tree, level by level
        int streets = 0;
        for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n)) {
            const TAddrObjRec& o = n->Rec<TAddrObjRec>();
            // Levels 7 and 91 are the street-like objects whose buildings are checked.
            if (o.AAOLEVEL != 7 && o.AAOLEVEL != 91)
                continue;
            ++streets;
            const QStringList towns =
                Rows(*db, QStringLiteral("SELECT DISTINCT addr_town FROM Buildings WHERE AOGUID = '%1'")
                              .arg(o.AAOGUID));
            // Every building of a street must share exactly one town text, and it must equal the
            // town the tree computed for the street.
            QCOMPARE(towns, QStringList{o.AAddrTown});
        }
        QVERIFY(streets > 10);
        // The town and full name of objects under a district and under a garden partnership come
        // from the tree's own composition, checked here for two sample objects.
        TreeNode* pines = OpenAddrObj(*db, &f, Guid("FORMALNAME = 'Сосновый Бор'"));
        QCOMPARE(pines->Rec<TAddrObjRec>().AAddrTown, QStringLiteral("Озёрский р-н"));
        QCOMPARE(pines->Rec<TAddrObjRec>().AFullName, QStringLiteral("р-н. Озёрский, п. Сосновый Бор"));
        TreeNode* line = OpenAddrObj(*db, &f, Guid("FORMALNAME = 'Линия 1-я'"));
        QCOMPARE(line->Rec<TAddrObjRec>().AAddrTown, QStringLiteral("Озёрский р-н, снт.Ромашка"));
        QCOMPARE(line->Rec<TAddrObjRec>().AFullName,
                 QStringLiteral("р-н. Озёрский, снт. Ромашка, ул. Линия 1-я"));
    }

    void doubleClickRules() {
        TGetBuildAllForm f;
        f.LoadTop();
        // The view must be shown and exposed, since DoubleClick needs real row geometry.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TLazyTreeModel* m = f.AddrModel();
        TreeNode* region = m->RootNode(0);
        DoubleClick(f.VST1(), m->IndexOf(region)); // not loaded: loads and opens
        QCOMPARE(region->ChildCount(), 3);
        QVERIFY(f.VST1()->isExpanded(m->IndexOf(region)));

        TreeNode* city = region->Child(0);
        DoubleClick(f.VST1(), m->IndexOf(city));
        // The first double click on the city loaded it; the second, on a loaded node without
        // buildings of its own, issues no statement and opens no tab.
        QVERIFY(city->ChildCount() > 0);
        const int before = Statements();
        DoubleClick(f.VST1(), m->IndexOf(city)); // loaded, no buildings of its own: nothing
        QCOMPARE(Statements(), before);
        QVERIFY(!f.pcMain()->isTabVisible(1));

        TreeNode* lenina = Child(city, "Ленина ул.", m);
        // A street with buildings opens the buildings tab, makes it current and names it after the
        // street.
        DoubleClick(f.VST1(), m->IndexOf(lenina));
        QVERIFY(f.pcMain()->isTabVisible(1));
        QCOMPARE(f.pcMain()->currentIndex(), 1);
        QCOMPARE(f.pcMain()->tabText(1), QStringLiteral("Ленина"));
        const QString aoguid = lenina->Rec<TAddrObjRec>().AAOGUID;
        // Rows appear in the order of street, ordinal and number, each as town, street type,
        // street and building.
        QCOMPARE(
            RowTexts(f.VST2()->model()),
            Rows(*db, QStringLiteral("SELECT CONCAT(addr_town, ', ', addr_street_st, ' ', addr_street, ', ', "
                                     "addr_build) FROM Buildings WHERE AOGUID = '%1' AND actual "
                                     "ORDER BY addr_street, addr_ord, addr_build")
                          .arg(aoguid)));
        // Action states are recomputed only by evaluate, so it must run before isEnabled is read.
        CommandRules::instance().evaluate();
        QVERIFY(!f.actOK()->isEnabled());
        QVERIFY(f.actNewBuild()->isEnabled());
        // The listed records carry the street's AOGUID and level 0.
        QCOMPARE(f.VST2()->Model()->RootNode(0)->Rec<TBuildRec>().AAOGUID, aoguid);
        QCOMPARE(f.VST2()->Model()->RootNode(0)->Rec<TBuildRec>().ALevel, qint16(0));
    }

    // SelectBuild: a free building by double-click; the picker comes back as it was left.
    void selectBuildReturnsAFreeBuilding() {
        // A current building no organization serves, so the picker offers it.
        const QString free =
            Value(*db, "SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn IS NULL AND actual LIMIT 1");
        TBuildRec build;
        bool picked = false;
        // WhenModal is registered before SelectBuild because the callback runs inside the modal
        // loop SelectBuild starts.
        WhenModal<TGetBuildAllForm>([&](TGetBuildAllForm* f) { picked = PickBuilding(*db, f, free); });
        QVERIFY(SelectBuild(build, QStringLiteral("3500000000")));
        QVERIFY(picked);
        QCOMPARE(build.AHOUSEGUID, free);

        TBuildRec again;
        int statements = -1;
        const TBuildRec* selected = nullptr;
        // On the second opening the picker is expected to show the street and selection it was
        // left with, so the first selected row is double-clicked again without loading anything.
        WhenModal<TGetBuildAllForm>([&](TGetBuildAllForm* f) {
            statements = Statements();
            selected = f->CurrBuild();
            const QModelIndex row = f->VST2()->Model()->IndexOf(f->VST2()->GetFirstSelected());
            DoubleClick(f->VST2(), row);
        });
        // Taken before SelectBuild; the callback's reading must equal it, proving the form was
        // shown without a single new statement.
        const int before = Statements();
        QVERIFY(SelectBuild(again, QStringLiteral("3500000000")));
        QCOMPARE(statements, before); // nothing reloaded on showing
        QVERIFY(selected && selected->AHOUSEGUID == free);
        QCOMPARE(again.AHOUSEGUID, free);
    }

    // OK on a building whose row went away meanwhile: the user is told, the picker stays open and
    // returns nothing.
    void okOnAVanishedBuilding() {
        const QString free =
            Value(*db, "SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn IS NULL AND actual LIMIT 1");
        // A GUID differing from the original in its first eight characters, so the listed row no
        // longer has a match in the table.
        const QString moved = "00000000" + free.mid(8);
        TBuildRec build;
        bool shown = false;
        bool stillOpen = false;
        WhenModal<TGetBuildAllForm>([&](TGetBuildAllForm* f) {
            const QString aoguid =
                Value(*db, QStringLiteral("SELECT AOGUID FROM Buildings WHERE HOUSEGUID = '%1'").arg(free));
            if (!OpenAddrObj(*db, f, aoguid))
                return;
            f->ShowBuildings();
            TreeNode* row = BuildRow(f->VST2(), free);
            if (!row)
                return;
            shown = true;
            // The building is made current in the list before its row is renamed underneath it.
            f->VST2()->SetFocusedCell(row, 0);
            db->dm().execute(QStringLiteral("UPDATE Buildings SET HOUSEGUID = '%1' WHERE HOUSEGUID = '%2'")
                                 .arg(moved, free));
            // The error box is answered with OK, so triggering the action returns to the form
            // instead of blocking.
            MessageSeam::setNextAnswer(mrOk);
            CommandRules::instance().evaluate();
            f->actOK()->trigger();
            // Read before reject: the form must still be visible and must not have accepted.
            stillOpen = f->isVisible() && f->result() != QDialog::Accepted;
            f->reject();
        });
        const bool picked = SelectBuild(build, QStringLiteral("3500000000"));
        // The renamed row is put back under its original GUID before any check can end the test.
        db->dm().execute(
            QStringLiteral("UPDATE Buildings SET HOUSEGUID = '%1' WHERE HOUSEGUID = '%2'").arg(free, moved));
        QVERIFY(shown);
        QVERIFY(stillOpen);
        QVERIFY(!picked);
        QVERIFY(build.isEmpty());
        // Exactly one message was shown: the error naming the missing building.
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().first().kind, mtError);
        QVERIFY(MessageSeam::history().first().text.startsWith("Дом не найден"));
    }

    // Columns: the building number typed, the queued answers to message boxes, the messages
    // expected in order, and whether a building row is inserted.
    void newBuilding_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("created");
        QTest::newRow("created") << "250б" << QList<int>{mrYes}
                                 << QStringList{"Подтверждаете необходимость создания нового дома?"} << true;
        QTest::newRow("not confirmed")
            << "250б" << QList<int>{mrNo} << QStringList{"Подтверждаете необходимость создания нового дома?"}
            << false;
        // The placeholder is replaced in newBuilding by a number that already exists on the
        // street.
        QTest::newRow("number taken")
            << "<taken>" << QList<int>{mrOk} << QStringList{"Дом с таким номером уже есть в базе"} << false;
        // The leading number exceeds 2147483647, the largest int, so the number is refused before
        // any confirmation.
        QTest::newRow("number too large")
            << "99999999999" << QList<int>{mrOk}
            << QStringList{"Номер дома начинается со слишком большого числа: допустимо не более 2147483647"}
            << false;
    }
    void newBuilding() {
        QFETCH(QString, number);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, created);
        const QString lenina = Guid("FORMALNAME = 'Ленина'");
        // Resolved per run so the taken number always comes from the current data.
        if (number == "<taken>")
            number = Value(
                *db,
                QStringLiteral("SELECT addr_build FROM Buildings WHERE AOGUID = '%1' LIMIT 1").arg(lenina));

        TGetBuildAllForm f;
        QVERIFY(OpenAddrObj(*db, &f, lenina));
        f.ShowBuildings();
        // Row count and monitor position before the dialog, to measure what the dialog's outcome
        // added.
        const int rows = f.VST2()->Model()->RootNodeCount();
        const qsizetype lines = db->dm().monitor().lines().size();
        QString town, street;
        bool okBlank = true, okTyped = false, stillOpen = false;
        // Answers are queued before NewBuild, since the dialog asks its questions inside the modal
        // loop.
        MessageSeam::setNextAnswers(answers);
        WhenModal<TNewBuildForm>([&](TNewBuildForm* d) {
            town = d->edTown()->text();
            street = d->edStreet()->text();
            QVERIFY(d->edBuild()->text().isEmpty());
            // A number of spaces only must keep OK disabled; clearing and typing the real number
            // must enable it.
            TypeText(d->edBuild(), "   ");
            CommandRules::instance().evaluate();
            okBlank = d->btnOK()->isEnabled();
            d->edBuild()->clear();
            TypeText(d->edBuild(), number);
            CommandRules::instance().evaluate();
            okTyped = d->btnOK()->isEnabled();
            QTest::mouseClick(d->btnOK(), Qt::LeftButton);
            // Read right after the click: the dialog closes only when the building was created.
            stillOpen = d->isVisible();
        });
        // Blocks in the dialog's modal loop until the callback above has driven it and it closes.
        f.NewBuild();

        // The dialog is opened prefilled with the open street's town and street, and an empty
        // number.
        QCOMPARE(town, QStringLiteral("г.Озёрск"));
        QCOMPARE(street, QStringLiteral("ул.Ленина"));
        QVERIFY(!okBlank);
        QVERIFY(okTyped);
        QCOMPARE(stillOpen, !created);
        QStringList shown;
        for (const MessageSeam::Message& msg : MessageSeam::history())
            shown << msg.text;
        QCOMPARE(shown, messages);
        // Validation errors, unlike the confirmation question, are errors anchored to the number
        // field.
        if (!messages.first().startsWith("Подтверждаете")) {
            QCOMPARE(MessageSeam::history().first().anchorName, QStringLiteral("edBuild"));
            QCOMPARE(MessageSeam::history().first().kind, mtError);
        }
        // Only a confirmed creation issues an INSERT, and it adds exactly one row to the list.
        QCOMPARE(MonitorSince(*db, lines).contains("INSERT INTO Buildings"), created);
        QCOMPARE(f.VST2()->Model()->RootNodeCount(), rows + (created ? 1 : 0));
        if (!created)
            return;
        // The new building becomes the current one; its GUID is 36 characters in upper case.
        const TBuildRec* made = f.CurrBuild();
        QVERIFY(made && made->AAddrBuild == number);
        QVERIFY(made->AHOUSEGUID.size() == 36 && made->AHOUSEGUID == made->AHOUSEGUID.toUpper());
        // The stored row: ordinal 250 taken from the leading number of 250б, not from FIAS, no
        // serving organization, and current.
        QCOMPARE(Value(*db, QStringLiteral(
                                "SELECT CONCAT_WS('|', AOGUID, addr_town, addr_street, addr_street_st, "
                                "addr_build, addr_ord, is_notfromfias, btype_id, ctype_id, "
                                "IFNULL(org_UO_inn, 'null'), actual) FROM Buildings WHERE HOUSEGUID = '%1'")
                                .arg(made->AHOUSEGUID)),
                 QStringLiteral("%1|г.Озёрск|Ленина|ул.|250б|250|1|1|2|null|1").arg(lenina));
        // The status line's building count grows with the new row.
        QCOMPARE(f.lbStatus()->text(), QStringLiteral("г. Озёрск, ул. Ленина (домов: %1)").arg(rows + 1));
    }
};

// A widget test application, since the forms under test are created and shown.
QTEST_MAIN(TestGetBuildAll)
#include "TestGetBuildAll.moc"
