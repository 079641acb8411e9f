/*
 * Each test uses one TestDb, created and seeded in initTestCase and dropped in cleanupTestCase.
 * The value-list cache is cleared before every test, so lists loaded in one test are never found
 * in the next. The cache is filled through LoadValueList or LoadValueLists and read back with
 * FindValueList. Items turns what the cache holds into one comparable string. The database monitor
 * shows which statements were run and how many there were.
 */
#include "Errors.h"
#include "GridFixture.h"
#include "SQLUtils.h"
#include "TestDb.h"
#include "VSTComboBox.h"
#include "ValueListCache.h"

// The value lists of the coded kinds: read from the database into the program-wide cache, filled
// into list controls and offered by the cell editor.
class TestValueLists : public QObject {
    Q_OBJECT
private:
    // Owned here from initTestCase until cleanupTestCase, so every test in between reads the same
    // seeded tables.
    std::unique_ptr<TestDb> db;

    // Joins the items as "value=text" with ';' between them, so one item "1"/"Кирпичный" gives
    // "1=Кирпичный". A null pointer gives "(none)", which keeps a kind that was never loaded apart
    // from one that was loaded but is empty (an empty string).
    static QString Items(const TCBItems* items) {
        if (!items)
            return QStringLiteral("(none)");
        QStringList texts;
        for (const TCBItem& item : *items)
            texts << item.ACVal + u'=' + item.ACText;
        return texts.join(u';');
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>();
        // The rows go in out of key order (3, 1, 2). This lets the expected lists below show the
        // order in which the query returns them.
        QVERIFY(db->exec(
            "INSERT INTO Build_types (btype_id, btype_name) VALUES (3, 'Панельный'), (1, 'Кирпичный'), "
            "(2, 'Монолитный')"));
        QVERIFY(db->exec("INSERT INTO Wall_materials (wmat_id, wmat_name) VALUES (7, 'Дерево')"));
    }
    void cleanupTestCase() { db.reset(); }
    void init() { ClearValueLists(); }

    void loadFromDatabase() {
        LoadValueList(61, "Build_types", "btype_id", "btype_name", false);
        LoadValueList(62, "Build_types", "btype_id", "btype_name", true);
        // A nullable value gets an empty first item; rows follow in result order.
        QCOMPARE(Items(FindValueList(61)), QStringLiteral("=;1=Кирпичный;2=Монолитный;3=Панельный"));
        QCOMPARE(Items(FindValueList(62)), QStringLiteral("1=Кирпичный;2=Монолитный;3=Панельный"));
        QVERIFY(db->dm().monitor().text().contains("SELECT btype_id,btype_name FROM Build_types"));

        // Loading a kind again throws away its whole old list, while the other kind's list stays
        // as it was.
        LoadValueList(61, "Wall_materials", "wmat_id", "wmat_name", true); // replaces the kind's list
        QCOMPARE(Items(FindValueList(61)), QStringLiteral("7=Дерево"));
        QCOMPARE(Items(FindValueList(62)), QStringLiteral("1=Кирпичный;2=Монолитный;3=Панельный"));
    }

    // Several lists read with one statement give the lists that one statement each gives.
    void loadSeveralInOneQuery() {
        LoadValueList(61, "Build_types", "btype_id", "btype_name", false);
        LoadValueList(62, "Wall_materials", "wmat_id", "wmat_name", true);
        const QString one = Items(FindValueList(61));
        const QString two = Items(FindValueList(62));
        ClearValueLists();
        // Counting monitor sections before and after proves the three entries, the duplicate of
        // kind 61 included, were read by exactly one statement.
        const int before = db->dm().monitor().sectionCount();
        LoadValueLists({{61, "Build_types", "btype_id", "btype_name", false},
                        {62, "Wall_materials", "wmat_id", "wmat_name", true},
                        {61, "Build_types", "btype_id", "btype_name", false}});
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        QCOMPARE(Items(FindValueList(61)), one);
        QCOMPARE(Items(FindValueList(62)), two);
    }

    void failingQueryKeepsTheCache() {
        LoadValueList(61, "Build_types", "btype_id", "btype_name", true);
        // A failed read throws EDatabaseError. The earlier list of kind 61 survives it, and no
        // entry is made for kind 63.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, LoadValueList(61, "No_such_table", "id", "name", false));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, LoadValueList(63, "No_such_table", "id", "name", false));
        QCOMPARE(Items(FindValueList(61)), QStringLiteral("1=Кирпичный;2=Монолитный;3=Панельный"));
        QCOMPARE(Items(FindValueList(63)), QStringLiteral("(none)"));
    }

    void fillValueList() {
        LoadValueList(70, "Build_types", "btype_id", "btype_name", false);
        TVSTComboBox cached;
        FillValueList(&cached, 70);
        // The count is the empty first item plus three rows, so index 2 holds Монолитный with the
        // key "2" as its data.
        QCOMPARE(cached.count(), 4);
        QCOMPARE(cached.itemText(2), QStringLiteral("Монолитный"));
        QCOMPARE(cached.itemData(2).toString(), QStringLiteral("2"));
        QCOMPARE(cached.itemText(0), QString());

        TVSTComboBox uncached;
        uncached.AddKeyItem("есть", "9");
        FillValueList(&uncached, 71); // never loaded: the list is left as it was
        QCOMPARE(uncached.count(), 1);
    }

    void editorOffersTheDatabaseList() {
        LoadValueList(80, "Build_types", "btype_id", "btype_name", false);
        TestGrid grid(2);
        grid.editorFor = [](const TCell& cell, int) {
            return CreateVSTEditor(vtInsp, cell.value, cell.text, {}, 0, 0, 0, 0, 80);
        };
        grid.Cell(0, 1) = {"3", "Панельный"};
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        auto* list = qobject_cast<TVSTComboBox*>(grid.Control());
        QVERIFY(list);
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->currentText(), QStringLiteral("Панельный"));
        // Up moves from Панельный (index 3) to Монолитный (index 2). The first Return picks it in
        // the popup and the second ends the edit, logged as "row,column=key|text".
        QTest::keyClick(list->view(), Qt::Key_Up);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(grid.log, QStringList{"0,1=2|Монолитный"});
    }
};

QTEST_MAIN(TestValueLists)
#include "TestValueLists.moc"
