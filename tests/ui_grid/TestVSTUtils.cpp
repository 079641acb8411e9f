#include "DateField.h"
#include "GridFixture.h"
#include "VSTFrozenColumns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

QString ColumnTexts(const TVSTree& tree, int column) {
    QStringList texts;
    for (TreeNode* n = tree.Model()->GetFirst(); n; n = tree.Model()->GetNext(n))
        texts << tree.Model()->OnGetText(*n, column);
    return texts.join(u',');
}

void ClickHeader(TVSTree* tree, int column, Qt::MouseButton button = Qt::LeftButton) {
    QHeaderView* header = tree->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), button, Qt::NoModifier, at);
}

} // namespace

// Column set-up, header-click sorting, focusing a cell for editing and the cell decorations.
class TestVSTUtils : public QObject {
    Q_OBJECT
private slots:
    // A column widens to its whole caption, and where the window has room to what its cells need;
    // never below the width it was given. Without room the cells keep the given width and a cut
    // cell shows its whole text as its tip. A column the user sized by hand keeps its size, and its
    // caption, when cut, shows whole as the tip of its section.
    void columnsFitTheirTexts() {
        const QString caption = QStringLiteral("Дата принятия показаний счетчика");
        const QString value = QStringLiteral("Очень длинное значение ячейки, которое не помещается");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tree = new TVSTree(&window);
        layout->addWidget(tree);
        AddVSTColumn(tree, 40, caption, 7, VSTColumnOptions, Qt::AlignLeft);
        AddVSTColumn(tree, 40, QStringLiteral("Зн"), 7, VSTColumnOptions, Qt::AlignLeft);
        AddVSTColumn(tree, 90, QStringLiteral("Итог"), 7, VSTColumnOptions, Qt::AlignRight);
        tree->Model()->OnGetText = [&value](const TreeNode&, int c) {
            return c == 1 ? value : QStringLiteral("1");
        };
        tree->Model()->AddChild(nullptr, 0);
        const QHeaderView* header = tree->header();
        const QFontMetrics fm = tree->fontMetrics();
        const int captionWidth = header->fontMetrics().horizontalAdvance(caption);

        window.resize(1000, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(header->sectionSize(0) > captionWidth);
        QTRY_VERIFY(header->sectionSize(1) > fm.horizontalAdvance(value));
        QCOMPARE(header->sectionSize(2), 90); // wide enough already

        window.resize(150, 300);
        QTRY_COMPARE(header->sectionSize(1), 40);
        QVERIFY(header->sectionSize(0) > captionWidth); // a caption is never cut
        QCOMPARE(header->sectionSize(2), 90);
        const QRect cell = tree->visualRect(tree->Model()->IndexOf(tree->Model()->RootNode(0), 1));
        QHelpEvent tip(QEvent::ToolTip, cell.center(), tree->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(tree->viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), value);
        QToolTip::hideText();

        // The user narrows the first column by dragging its divider: it stays so when the window
        // grows, while the others fit again; its cut caption shows as the tip.
        tree->horizontalScrollBar()->setValue(0);
        const int y = header->height() / 2;
        const int divider = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, y));
        QTest::mouseMove(header->viewport(), QPoint(60, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(60, y));
        const int dragged = header->sectionSize(0);
        QVERIFY(dragged < captionWidth);
        window.resize(1000, 300);
        QTRY_VERIFY(header->sectionSize(1) > fm.horizontalAdvance(value));
        QCOMPARE(header->sectionSize(0), dragged);
        const QPoint onCaption(header->sectionViewportPosition(0) + 10, y);
        QHelpEvent captionTip(QEvent::ToolTip, onCaption, header->viewport()->mapToGlobal(onCaption));
        QApplication::sendEvent(header->viewport(), &captionTip);
        QTRY_COMPARE(QToolTip::text(), caption);
        QToolTip::hideText();
    }

    // A date box is one Tab stop: Tab leaves it from its day section for the next control.
    void dateFieldIsOneTabStop() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* date = new TDateField(&window);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        auto* next = new QLineEdit(&window);
        layout->addWidget(date);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        date->setFocus();
        date->setCurrentSection(QDateTimeEdit::DaySection);
        QTRY_VERIFY(date->hasFocus());
        QTest::keyClick(date, Qt::Key_Tab);
        QTRY_VERIFY(next->hasFocus());
        QTest::keyClick(next, Qt::Key_Backtab);
        QTRY_VERIFY(date->hasFocus());
    }

    // Tab moves from an editable cell to the next one along the row, then down; Shift+Tab back;
    // after the last one the focus leaves the grid for the next control.
    void tabMovesBetweenEditableCells() {
        TestGrid grid(2, 3, 500, 200);
        grid.editorFor = [](const TCell& cell, int) { return CreateTextEditor(vtTabl, cell.value, 0); };
        QVERIFY(grid.Show());
        const auto at = [&] {
            return QStringLiteral("%1,%2")
                .arg(grid.RowOf(grid.tree->EditNodeAt()))
                .arg(grid.tree->EditColumn());
        };
        grid.Focus(0, 1);
        QVERIFY(grid.tree->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(at(), QStringLiteral("0,2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // column 0 is never edited
        QCOMPARE(at(), QStringLiteral("1,1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(at(), QStringLiteral("0,2"));
        grid.Focus(1, 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!grid.tree->IsEditing());
        QTRY_COMPARE(QApplication::focusWidget(), grid.outside);
    }

    void addColumn() {
        TVSTree tree;
        QCOMPARE(AddVSTColumn(&tree, 120, "Услуга", 7, VSTFixedColumnOptions, Qt::AlignLeft), 0);
        AddVSTColumn(&tree, 70, "Ед.изм.", 7, VSTColumnOptions & ~TVSTColumnOptions(coResizable),
                     Qt::AlignHCenter);
        AddVSTColumn(&tree, 100, "Скрытая", 7, VSTColumnOptions & ~TVSTColumnOptions(coVisible),
                     Qt::AlignRight);
        AddVSTColumn(&tree, 3, "Узкая", 40, VSTColumnOptions, Qt::AlignRight);
        tree.Model()->AddChild(nullptr, 0);

        QCOMPARE(tree.ColumnCount(), 4);
        QCOMPARE(tree.header()->sectionSize(0), 120);
        QCOMPARE(tree.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ед.изм."));
        QCOMPARE(tree.header()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(tree.header()->sectionResizeMode(1), QHeaderView::Fixed);
        QVERIFY(tree.isColumnHidden(2));
        QVERIFY(!tree.IsColumnVisible(2));
        QCOMPARE(tree.header()->sectionSize(3), 40); // never below the minimum width
        tree.header()->resizeSection(3, 10);
        QCOMPARE(tree.header()->sectionSize(3), 40);
        QCOMPARE(tree.model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignHCenter | Qt::AlignVCenter);
        QVERIFY(tree.ColumnOptions(0).testFlag(coFixed));
        QVERIFY(!tree.ColumnOptions(1).testFlag(coFixed));
        QCOMPARE(tree.FixedColumnsWidth(), 120);
        QCOMPARE(tree.FirstVisibleColumn(), 0);
        QCOMPARE(tree.LastVisibleColumn(), 3);
        QCOMPARE(tree.NeighbourColumn(1, 1), 3); // over the hidden column
        QCOMPARE(tree.NeighbourColumn(0, -1), -1);
    }

    void headerClickSorts() {
        TestGrid grid(60, 3, 400, 250);
        const QStringList values{"b", "c", "a"};
        for (int i = 0; i < 60; ++i)
            grid.Cell(i, 1).value = values[i % 3] + QString::number(i / 3 + 10);
        grid.Cell(0, 1).value = "zz"; // the selected row goes to the end when sorted ascending
        QObject::connect(
            grid.tree, &TVSTree::headerClicked, grid.tree,
            [&](int column, Qt::MouseButton button) { VSTHeaderClickSort(grid.tree, column, button); });
        QVERIFY(grid.Show());
        grid.tree->SetSelected(grid.Row(0), true);
        const QString unsorted = ColumnTexts(*grid.tree, 1);

        ClickHeader(grid.tree, 0); // column without the clickable option
        ClickHeader(grid.tree, 1, Qt::RightButton);
        QCOMPARE(ColumnTexts(*grid.tree, 1), unsorted);
        QCOMPARE(grid.tree->SortColumn(), -1);

        ClickHeader(grid.tree, 1);
        QStringList ascending = unsorted.split(u',');
        std::sort(ascending.begin(), ascending.end(),
                  [](const QString& x, const QString& y) { return QString::localeAwareCompare(x, y) < 0; });
        QCOMPARE(ColumnTexts(*grid.tree, 1), ascending.join(u','));
        QCOMPARE(grid.tree->SortColumn(), 1);
        QCOMPARE(grid.tree->header()->sortIndicatorSection(), 1);
        QCOMPARE(grid.tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The selected row, now the last, was scrolled into view.
        const QRect selected =
            grid.tree->visualRect(grid.tree->Model()->IndexOf(grid.tree->GetFirstSelected()));
        QVERIFY(grid.tree->viewport()->rect().contains(selected));
        QVERIFY(grid.tree->verticalScrollBar()->value() > 0);

        ClickHeader(grid.tree, 1);
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(ColumnTexts(*grid.tree, 1), ascending.join(u','));
        QCOMPARE(grid.tree->SortDirection(), Qt::DescendingOrder);

        ClickHeader(grid.tree, 2); // another column starts ascending
        QCOMPARE(grid.tree->SortColumn(), 2);
        QCOMPARE(grid.tree->SortDirection(), Qt::AscendingOrder);
    }

    void focusEditScrollsAndOpens() {
        TestGrid grid(5, 6, 260, 200);
        grid.editorFor = [](const TCell& cell, int) { return CreateTextEditor(vtTabl, cell.value, 0); };
        QVERIFY(grid.Show());
        const QHeaderView* header = grid.tree->header();
        const int client = grid.tree->viewport()->width();
        QVERIFY(header->sectionViewportPosition(5) >= client);

        grid.Focus(2, 5); // beyond the right edge
        QVERIFY(header->sectionViewportPosition(5) + header->sectionSize(5) <= client);
        QVERIFY(grid.tree->IsEditing());
        QCOMPARE(grid.tree->EditNodeAt(), grid.Row(2));
        QCOMPARE(grid.tree->EditColumn(), 5);
        grid.Type("x");

        grid.Focus(2, 1); // now under the fixed name column: scrolled back to just after it
        QCOMPARE(header->sectionViewportPosition(1), grid.tree->FixedColumnsWidth());
        QCOMPARE(grid.tree->EditColumn(), 1);
        QCOMPARE(grid.log, QStringList{"2,5=x"}); // the edit was ended with what was typed

        grid.Focus(3, 0); // the first column is never edited
        QVERIFY(!grid.tree->IsEditing());

        grid.tree->horizontalScrollBar()->setValue(0);
        VSTFocusEdit(grid.tree, nullptr, 4); // no row: scrolls only
        QVERIFY(header->sectionViewportPosition(4) + header->sectionSize(4) <= client);
        QVERIFY(!grid.tree->IsEditing());

        grid.tree->horizontalScrollBar()->setValue(0);
        grid.tree->setColumnHidden(5, true);
        VSTFocusEdit(grid.tree, grid.Row(1), 5); // hidden column: nothing
        QCOMPARE(grid.tree->horizontalScrollBar()->value(), 0);
        QVERIFY(!grid.tree->IsEditing());
    }

    void decorations() {
        QImage image(20, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            DrawTopLine(&p, QRect(2, 0, 10, 6));
            DrawBottomDots(&p, QRect(2, 6, 10, 6)); // x 2..11, y 6..11
        }
        const QRgb shadow = QPalette().color(QPalette::Dark).rgb();
        const QRgb white = QColor(Qt::white).rgb();
        for (int x = 2; x <= 12; ++x)
            QCOMPARE(image.pixel(x, 0), shadow);
        QCOMPARE(image.pixel(13, 0), white);
        QCOMPARE(image.pixel(1, 0), white);

        const QRgb dots = qRgb(160, 160, 164);
        QString row;
        for (int x = 0; x < 14; ++x)
            row += image.pixel(x, 11) == dots ? u'o' : u'.';
        QCOMPARE(row, QStringLiteral("...o.o.o.o....")); // from left+1 to right−1, every other pixel
        for (int x = 0; x < 14; ++x)
            QCOMPARE(image.pixel(x, 10), white);
    }

    // Fixed and measured row heights, and cells the window paints itself: the standard text is not
    // painted under an owner-drawn cell, the other cells keep it.
    void rowHeightsAndOwnerDrawnCells() {
        TVSTree tree;
        AddVSTColumn(&tree, 100, "A", 7, VSTColumnOptions, Qt::AlignLeft);
        AddVSTColumn(&tree, 100, "B", 7, VSTColumnOptions, Qt::AlignLeft);
        tree.Model()->OnGetText = [](const TreeNode&, int) { return QStringLiteral("MMMMMMMM"); };
        TreeNode* first = tree.Model()->AddChild(nullptr, 1);
        TreeNode* second = tree.Model()->AddChild(nullptr, 2);
        tree.resize(260, 500);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        tree.SetDefaultRowHeight(40);
        QTRY_COMPARE(tree.visualRect(tree.Model()->IndexOf(second)).height(), 40);
        tree.OnMeasureRowHeight = [](const TreeNode& n) { return n.Rec<int>() == 1 ? 190 : 0; };
        tree.SetDefaultRowHeight(25);
        QTRY_COMPARE(tree.visualRect(tree.Model()->IndexOf(first)).height(), 190);
        QCOMPARE(tree.visualRect(tree.Model()->IndexOf(second)).height(), 25);

        int painted = 0;
        tree.OnPaintCell = [&](QPainter* p, const QStyleOptionViewItem& option, const TreeNode& n,
                               int column) {
            if (n.Rec<int>() != 1 || column != 1)
                return false;
            ++painted;
            p->fillRect(option.rect, QColor(10, 200, 30));
            return true;
        };
        const QImage image = tree.viewport()->grab().toImage();
        QVERIFY(painted > 0);
        const QRect owner = tree.visualRect(tree.Model()->IndexOf(first, 1));
        const QRect standard = tree.visualRect(tree.Model()->IndexOf(first, 0));
        int green = 0;
        int dark = 0;
        for (int x = owner.left() + 2; x < owner.right() - 2; ++x) {
            green += image.pixelColor(x, owner.center().y()) == QColor(10, 200, 30);
            dark += qGray(image.pixel(x - owner.left() + standard.left(), standard.center().y())) < 100;
        }
        QVERIFY(green > owner.width() / 2);
        QVERIFY(dark > 0); // the text of the standard cell
    }

    // Scrolled to the right, the fixed column stays in place over the grid's left edge, follows the
    // vertical scrolling and the expanded rows, and a click on it selects the row of the grid.
    void fixedColumnsStayInPlace() {
        TVSTree tree;
        AddVSTColumn(&tree, 120, "Услуга", 7, VSTFixedColumnOptions, Qt::AlignLeft);
        for (int i = 0; i < 4; ++i)
            AddVSTColumn(&tree, 200, "Колонка", 7, VSTColumnOptions, Qt::AlignLeft);
        tree.Model()->OnGetText = [](const TreeNode& n, int column) {
            return QString::number(n.Rec<int>()) + u'/' + QString::number(column);
        };
        QList<TreeNode*> rows;
        for (int i = 0; i < 60; ++i)
            rows << tree.Model()->AddChild(nullptr, i);
        TreeNode* child = tree.Model()->AddChild(rows[2], 100);
        tree.resize(400, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        TVSTFrozenColumns* frozen = tree.FrozenColumns();
        QVERIFY(frozen);
        QVERIFY(!frozen->isVisible()); // nothing scrolled: the grid shows the column itself

        tree.horizontalScrollBar()->setValue(300);
        QTRY_VERIFY(frozen->isVisible());
        QCOMPARE(frozen->width(), 120);
        QVERIFY(frozen->isColumnHidden(1));
        tree.verticalScrollBar()->setValue(10 * tree.visualRect(tree.Model()->IndexOf(rows[0])).height() + 1);
        QCOMPARE(frozen->verticalScrollBar()->value(), tree.verticalScrollBar()->value());
        const QPoint inFrozen(10, frozen->viewport()->height() / 2);
        const QModelIndex shown = frozen->indexAt(inFrozen);
        QCOMPARE(shown.column(), 0);
        QCOMPARE(tree.Model()->NodeAt(shown), tree.Model()->NodeAt(tree.indexAt(QPoint(300, inFrozen.y()))));

        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::NoModifier, inFrozen);
        QCOMPARE(tree.FocusedNode(), tree.Model()->NodeAt(shown));
        QVERIFY(tree.IsSelected(tree.Model()->NodeAt(shown)));

        tree.SetExpanded(rows[2], true);
        QVERIFY(frozen->isExpanded(tree.Model()->IndexOf(rows[2])));
        QVERIFY(frozen->visualRect(tree.Model()->IndexOf(child)).isValid());
        tree.horizontalScrollBar()->setValue(0);
        QVERIFY(!frozen->isVisible());
    }
};

QTEST_MAIN(TestVSTUtils)
#include "TestVSTUtils.moc"
