/*
 * Tests TreeModel, and the TVSTree grid over it, through a NameGrid. Rows are added with TNameRec
 * records and walked with GetFirst/GetNext or the visible-row walk. They are observed both through
 * the node API and through the QAbstractItemModel indexes the view uses. A
 * QAbstractItemModelTester watches each model for the whole test and fails it on any inconsistent
 * signal or index. The tests cover where inserted rows go and how deleting releases records. They
 * also show how update brackets turn changes into one reset or one dataChanged while keeping view
 * state. Sorting, cell roles from callbacks, and selection, focus and visibility are checked too.
 */
#include "TreeModel.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Registered so a TreeNode pointer carried by the focusChanged signal can be read back from
// QSignalSpy.
Q_DECLARE_METATYPE(TreeNode*)

namespace {

// A record whose release can be observed through its token.
struct TNameRec {
    QString name;
    int number = 0;
    // A fresh int per record; a weak_ptr to it expires once every copy of the record is destroyed,
    // which is how release is observed.
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

QString NameOf(const TreeNode& n) {
    return n.Rec<TNameRec>().name;
}

QString Names(const TreeModel& m) {
    QStringList names;
    // GetFirst/GetNext walk every row depth-first, children right after their parent, whether
    // expanded or hidden.
    for (TreeNode* n = m.GetFirst(); n; n = m.GetNext(n))
        names << NameOf(*n);
    return names.join(u',');
}

QString VisibleNames(const TVSTree& t) {
    QStringList names;
    // Only rows the grid shows: hidden rows are skipped, and children appear only under expanded
    // parents.
    for (TreeNode* n = t.GetFirstVisible(); n; n = t.GetNextVisible(n))
        names << NameOf(*n);
    return names.join(u',');
}

// A tree grid of two columns (name, number) over rows of TNameRec, checked by the model tester.
struct NameGrid {
    NameGrid() {
        tree.Model()->OnGetText = [](const TreeNode& n, int c) {
            return c == 0 ? NameOf(n) : QString::number(n.Rec<TNameRec>().number);
        };
        AddVSTColumn(&tree, 100, "Name", 7, VSTColumnOptions, Qt::AlignLeft);
        AddVSTColumn(&tree, 60, "No", 7, VSTColumnOptions, Qt::AlignRight);
        tree.resize(300, 300);
    }
    TreeNode* Add(TreeNode* parent, const QString& name, int number = 0) {
        return m()->AddChild(parent, TNameRec{name, number});
    }
    TreeModel* m() { return tree.Model(); }

    TVSTree tree;
    // Declared after tree, so it is built once the model exists and destroyed before it.
    QAbstractItemModelTester tester{tree.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

// The tree model: rows owning their records, update brackets, sorting, hidden rows, selection and
// focus of the grid over it.
class TestTreeModel : public QObject {
    Q_OBJECT
private slots:
    void addAndInsertPlaceRows() {
        NameGrid g;
        TreeNode* a = g.Add(nullptr, "A");
        g.Add(nullptr, "B");
        // Trace: A,B becomes A,A+,B, then -A,A,A+,B. A then gets A1, A0 first and A2 last, and
        // "first" goes before all roots. That gives five roots and eight rows in all, with A at
        // root index 2.
        g.m()->InsertNode(a, amInsertAfter, TNameRec{"A+"});
        g.m()->InsertNode(a, amInsertBefore, TNameRec{"-A"});
        g.Add(a, "A1");
        g.m()->InsertNode(a, amAddChildFirst, TNameRec{"A0"});
        g.m()->InsertNode(a, amAddChildLast, TNameRec{"A2"});
        g.m()->InsertNode(nullptr, amAddChildFirst, TNameRec{"first"});

        QCOMPARE(Names(*g.m()), QStringLiteral("first,-A,A,A0,A1,A2,A+,B"));
        QCOMPARE(g.m()->RootNodeCount(), 5);
        QCOMPARE(g.m()->TotalCount(), 8);
        QCOMPARE(a->Index(), 2);
        QCOMPARE(a->ChildCount(), 3);
        QCOMPARE(a->Child(2)->Level(), 1);
        QCOMPARE(a->Child(2)->Parent(), a);
        QVERIFY(!a->Parent());
        QCOMPARE(NameOf(*g.m()->GetLast()), QStringLiteral("B"));
        QStringList backwards;
        for (TreeNode* n = g.m()->GetLast(); n; n = g.m()->GetPrevious(n))
            backwards.prepend(NameOf(*n));
        QCOMPARE(backwards.join(u','), Names(*g.m()));
        // The view's indexes lead to the same rows.
        const QModelIndex a1 = g.m()->index(1, 1, g.m()->index(2, 0));
        QCOMPARE(a1.data().toString(), QStringLiteral("0"));
        QCOMPARE(NameOf(*g.m()->NodeAt(a1)), QStringLiteral("A1"));
        QCOMPARE(g.m()->IndexOf(a->Child(1), 1), a1);
    }

    void deletingReleasesRecords() {
        NameGrid g;
        TreeNode* a = g.Add(nullptr, "A");
        std::weak_ptr<int> a1 = g.Add(a, "A1")->Rec<TNameRec>().token;
        std::weak_ptr<int> aToken = a->Rec<TNameRec>().token;
        TreeNode* b = g.Add(nullptr, "B");
        std::weak_ptr<int> c = g.Add(nullptr, "C")->Rec<TNameRec>().token;

        // Deleting A also destroys its child's record, and the later roots move up: B is row 0
        // both as a node and as a model index.
        g.m()->DeleteNode(a);
        QVERIFY(aToken.expired());
        QVERIFY(a1.expired());
        QCOMPARE(Names(*g.m()), QStringLiteral("B,C"));
        QCOMPARE(b->Index(), 0);
        QCOMPARE(g.m()->IndexOf(b).row(), 0);

        g.Add(b, "B1");
        // DeleteChildren keeps B itself; Clear releases every remaining record.
        g.m()->DeleteChildren(b);
        QCOMPARE(Names(*g.m()), QStringLiteral("B,C"));
        g.m()->Clear();
        QVERIFY(c.expired());
        QCOMPARE(g.m()->TotalCount(), 0);
    }

    void structuralBracketIsOneReset() {
        NameGrid g;
        TreeNode* a = g.Add(nullptr, "A");
        QSignalSpy resets(g.m(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(g.m(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(g.m(), &QAbstractItemModel::rowsRemoved);
        std::weak_ptr<int> aToken = a->Rec<TNameRec>().token;

        // Brackets nest: the inner EndUpdate emits nothing, and the outer one replaces all row
        // insert and remove signals with a single modelReset.
        g.m()->BeginUpdate();
        g.m()->BeginUpdate();
        g.m()->DeleteNode(a);
        for (int i = 0; i < 5; ++i)
            g.Add(nullptr, QString::number(i));
        g.m()->EndUpdate();
        QCOMPARE(resets.size(), 0);
        QVERIFY(!aToken.expired()); // kept until the views have been reset
        g.m()->EndUpdate();

        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(removes.size(), 0);
        QVERIFY(aToken.expired());
        QCOMPARE(Names(*g.m()), QStringLiteral("0,1,2,3,4"));
        // The view's model reports the five new roots after the reset.
        QCOMPARE(g.tree.model()->rowCount(), 5);
    }

    void valueBracketKeepsSelectionAndFocus() {
        NameGrid g;
        for (int i = 0; i < 3; ++i)
            g.Add(nullptr, QString::number(i));
        g.tree.SetFocusedCell(g.m()->RootNode(1), 1);
        QSignalSpy resets(g.m(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(g.m(), &QAbstractItemModel::dataChanged);

        // A grid bracket around value changes only. InvalidateNode calls are held back and turned
        // into one dataChanged at EndUpdate, with no reset, so focus and selection stay.
        g.tree.BeginUpdate();
        g.m()->ForEach([&](TreeNode& n) {
            n.Rec<TNameRec>().number += 5;
            g.m()->InvalidateNode(&n);
        });
        QCOMPARE(changes.size(), 0);
        g.tree.EndUpdate();

        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(g.m()->index(2, 1).data().toString(), QStringLiteral("5"));
        QCOMPARE(g.tree.FocusedNode(), g.m()->RootNode(1));
        QCOMPARE(g.tree.FocusedColumn(), 1);
        QVERIFY(g.tree.IsSelected(g.m()->RootNode(1)));
    }

    void resetKeepsTheStateOfSurvivingRows() {
        NameGrid g;
        TreeNode* a = g.Add(nullptr, "A");
        TreeNode* a1 = g.Add(a, "A1");
        g.Add(a, "A2");
        TreeNode* b = g.Add(nullptr, "B");
        TreeNode* c = g.Add(nullptr, "C");
        g.tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        g.tree.SetExpanded(a, true);
        g.tree.SetHidden(b, true);
        g.tree.SetSelected(a1, true);
        g.tree.SetFocusedNode(c);
        g.tree.SetSelected(c, true);
        QSignalSpy focus(&g.tree, &TVSTree::focusChanged);

        // Inside the grid bracket one row is deleted and one added. After the reset the surviving
        // rows keep their expansion, hidden flag, selection and focus, and no focusChanged is
        // emitted. The selected A1 is gone, so only C stays selected.
        g.tree.BeginUpdate();
        g.m()->DeleteNode(a1);
        g.Add(nullptr, "D");
        g.tree.EndUpdate();

        QVERIFY(g.tree.isExpanded(g.m()->IndexOf(a)));
        QVERIFY(g.tree.isRowHidden(b->Index(), {}));
        QCOMPARE(g.tree.SelectedNodes(), QList<TreeNode*>{c});
        QCOMPARE(g.tree.FocusedNode(), c);
        QCOMPARE(focus.size(), 0);
        // A is expanded and shows only A2, B is hidden, and D is new at the end.
        QCOMPARE(VisibleNames(g.tree), QStringLiteral("A,A2,C,D"));
    }

    void sorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QString>("expected");
        // Rows (name, number): b 2 [b2 1, b1 3], a 10, c 2; numbers compared as texts unless numeric.
        QTest::newRow("names ascending") << 0 << false << Qt::AscendingOrder << "a,b,b1,b2,c";
        QTest::newRow("names descending") << 0 << false << Qt::DescendingOrder << "c,b,b2,b1,a";
        // As texts, "10" sorts before "2", so a comes first. b and c tie at "2" and keep their
        // order, and b's children sort as "1" before "3".
        QTest::newRow("number texts ascending, stable") << 1 << false << Qt::AscendingOrder << "a,b,b2,b1,c";
        // Numerically a, at 10, is last, and in descending order it is first. The tied b and c
        // keep their original order in both directions.
        QTest::newRow("numbers ascending, stable") << 1 << true << Qt::AscendingOrder << "b,b2,b1,c,a";
        QTest::newRow("numbers descending, stable") << 1 << true << Qt::DescendingOrder << "a,b,b1,b2,c";
    }
    void sorting() {
        QFETCH(int, column);
        QFETCH(bool, numeric);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QString, expected);
        NameGrid g;
        TreeNode* b = g.Add(nullptr, "b", 2);
        g.Add(b, "b2", 1);
        g.Add(b, "b1", 3);
        TreeNode* a = g.Add(nullptr, "a", 10);
        g.Add(nullptr, "c", 2);
        g.tree.SetHidden(a, true);
        g.tree.SetExpanded(b, true);
        if (numeric)
            g.m()->OnCompareNodes = [](const TreeNode& x, const TreeNode& y, int) {
                // Only the sign of the difference matters. The column argument is ignored, so the
                // numbers decide the order of whichever column is sorted.
                return x.Rec<TNameRec>().number - y.Rec<TNameRec>().number;
            };
        // A persistent index must follow the hidden row a to wherever sorting moves it.
        const QPersistentModelIndex aIndex = g.m()->IndexOf(a, 1);

        g.tree.SortTree(column, order);

        QCOMPARE(Names(*g.m()), expected);
        QCOMPARE(g.m()->NodeAt(aIndex), a);
        QCOMPARE(aIndex.row(), a->Index());
        QVERIFY(g.tree.isRowHidden(a->Index(), {})); // the hidden row stays hidden where it went
        QVERIFY(g.tree.isExpanded(g.m()->IndexOf(b)));
        QCOMPARE(g.tree.SortColumn(), column);
        QCOMPARE(g.tree.SortDirection(), order);
    }

    void cellRoles() {
        NameGrid g;
        TreeNode* n = g.Add(nullptr, "x", 1);
        QStringList texts;
        // Bold only in column 1 when the number exceeds 1: false for 1 now, true after 7 is set
        // below.
        g.m()->OnIsBold = [](const TreeNode& r, int c) { return c == 1 && r.Rec<TNameRec>().number > 1; };
        g.m()->OnGetTextColor = [](const TreeNode&, int c) {
            return c == 0 ? QColor(Qt::darkBlue) : QColor();
        };
        g.m()->OnGetBackground = [](const TreeNode&, int) { return QColor(234, 243, 251); };
        g.m()->OnEditing = [](const TreeNode&, int c) { return c == 1; };
        g.m()->OnNewText = [&](TreeNode& r, int c, const QString& text) {
            texts << text;
            r.Rec<TNameRec>().number = text.toInt();
            Q_UNUSED(c);
        };
        const QModelIndex number = g.m()->IndexOf(n, 1);
        QVERIFY(!number.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(g.m()->IndexOf(n, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkBlue));
        // An invalid colour from OnGetTextColor gives no ForegroundRole data at all.
        QVERIFY(!number.data(Qt::ForegroundRole).isValid());
        QCOMPARE(number.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(234, 243, 251));
        // The alignment is the column's AlignRight with AlignVCenter added.
        QCOMPARE(number.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(number.flags() & Qt::ItemIsEditable);
        QVERIFY(!(g.m()->IndexOf(n, 0).flags() & Qt::ItemIsEditable));

        QSignalSpy changes(g.m(), &QAbstractItemModel::dataChanged);
        // setData goes through OnNewText with the text and signals dataChanged once.
        QVERIFY(g.m()->setData(number, "7"));
        QCOMPARE(texts, QStringList{"7"});
        QCOMPARE(changes.size(), 1);
        QVERIFY(number.data(Qt::FontRole).value<QFont>().bold());
        // The header text comes from the column title given to AddVSTColumn.
        QCOMPARE(g.m()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("No"));
    }

    void selectionAndFocus() {
        NameGrid g;
        VSTClearSelection(&g.tree); // empty tree: nothing to do
        g.tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        TreeNode* a = g.Add(nullptr, "a");
        TreeNode* b = g.Add(nullptr, "b");
        TreeNode* b1 = g.Add(b, "b1");
        QSignalSpy focus(&g.tree, &TVSTree::focusChanged);

        g.tree.SetSelected(b1, true);
        g.tree.SetSelected(a, true);
        // SelectedNodes lists rows in tree order, not in the order they were selected: a before
        // b1.
        QCOMPARE(g.tree.SelectedNodes(), (QList<TreeNode*>{a, b1}));
        QCOMPARE(g.tree.GetFirstSelected(), a);
        QCOMPARE(g.tree.SelectedCount(), 2);
        VSTClearSelection(&g.tree);
        QCOMPARE(g.tree.SelectedCount(), 0);
        QVERIFY(!g.tree.GetFirstSelected());

        // Focusing a cell emits focusChanged once with the node and column, and it selects that
        // row.
        g.tree.SetFocusedCell(b, 1);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).value<TreeNode*>(), b);
        QCOMPARE(focus.at(0).at(1).toInt(), 1);
        QCOMPARE(g.tree.SelectedNodes(), QList<TreeNode*>{b});
        // Changing only the column, or only the node, keeps the other part of the focus.
        g.tree.SetFocusedColumn(0);
        QCOMPARE(g.tree.FocusedColumn(), 0);
        QCOMPARE(g.tree.FocusedNode(), b);
        g.tree.SetFocusedNode(a);
        QCOMPARE(g.tree.FocusedNode(), a);
        QCOMPARE(g.tree.SelectedNodes(), QList<TreeNode*>{b}); // focusing alone does not select
    }

    void visibleRows() {
        NameGrid g;
        TreeNode* hiddenFirst = g.Add(nullptr, "h");
        TreeNode* a = g.Add(nullptr, "a");
        g.Add(a, "a1");
        TreeNode* a2 = g.Add(a, "a2");
        g.Add(a2, "a21");
        TreeNode* b = g.Add(nullptr, "b");
        g.Add(b, "b1");
        // With h hidden and a and b collapsed, only a and b are visible.
        g.tree.SetHidden(hiddenFirst, true);
        QCOMPARE(VisibleNames(g.tree), QStringLiteral("a,b"));
        g.tree.SetExpanded(a, true);
        QCOMPARE(VisibleNames(g.tree), QStringLiteral("a,a1,a2,b"));
        // FullExpand expands every level, bringing in a21 and b1.
        g.tree.FullExpand();
        QCOMPARE(VisibleNames(g.tree), QStringLiteral("a,a1,a2,a21,b,b1"));
        g.tree.SetHidden(g.m()->GetLast(), true);
        QCOMPARE(NameOf(*g.tree.GetLastVisible()), QStringLiteral("b"));
        g.tree.collapse(g.m()->IndexOf(a)); // collapsing in the view is kept with the row
        QVERIFY(!a->IsExpanded());
        // With a collapsed, the row before b is a itself; nothing visible comes before a, because
        // h is hidden.
        QCOMPARE(NameOf(*g.tree.GetPreviousVisible(b)), QStringLiteral("a"));
        QVERIFY(!g.tree.GetPreviousVisible(a));
    }
};

QTEST_MAIN(TestTreeModel)
#include "TestTreeModel.moc"
