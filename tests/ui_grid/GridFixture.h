#pragma once

#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

// A row of the test grid: a name in column 0 and a value with its display text in the other columns.
struct TCell {
    QString value;
    QString text;
};
struct TTestRec {
    QString name;
    QList<TCell> cells;
};

// A window with a tree grid "VST1" wired as the register windows wire theirs: column 0 is the row
// name, the other columns are editable; the editor of a cell comes from `editorFor`; focusing a
// cell opens its editor (VSTFocusEdit); the new text of a cell is split at the first "|" into value
// and text and logged as "row,column=text".
class TestGrid {
public:
    explicit TestGrid(int rows, int columns = 4, int width = 500, int height = 300) {
        window.resize(width, height);
        auto* layout = new QVBoxLayout(&window);
        tree = new TVSTree(&window);
        tree->setObjectName(QStringLiteral("VST1"));
        outside = new QLineEdit(&window);
        outside->setObjectName(QStringLiteral("edOutside"));
        layout->addWidget(tree);
        layout->addWidget(outside);
        AddVSTColumn(tree, 100, QStringLiteral("Name"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
        for (int c = 1; c < columns; ++c)
            AddVSTColumn(tree, 100, QStringLiteral("C%1").arg(c), 7, VSTColumnOptions | coAllowClick,
                         Qt::AlignRight);
        TreeModel* m = tree->Model();
        m->OnGetText = [](const TreeNode& n, int c) {
            const TTestRec& r = n.Rec<TTestRec>();
            if (c == 0)
                return r.name;
            const TCell& cell = r.cells[c];
            return cell.text.isEmpty() ? cell.value : cell.text;
        };
        m->OnEditing = [](const TreeNode&, int c) { return c > 0; };
        m->OnNewText = [this](TreeNode& n, int c, const QString& text) {
            TCell& cell = n.Rec<TTestRec>().cells[c];
            const int bar = text.indexOf(u'|');
            cell.value = bar < 0 ? text : text.left(bar);
            cell.text = bar < 0 ? QString() : text.mid(bar + 1);
            log << QStringLiteral("%1,%2=%3").arg(RowOf(&n)).arg(c).arg(text);
        };
        tree->OnCreateEditor = [this](TreeNode& n, int c) -> std::unique_ptr<TVSTCustomEditor> {
            return editorFor ? editorFor(n.Rec<TTestRec>().cells[c], c) : nullptr;
        };
        QObject::connect(tree, &TVSTree::focusChanged, tree,
                         [this](TreeNode* n, int c) { VSTFocusEdit(tree, n, c); });
        for (int i = 0; i < rows; ++i) {
            TTestRec rec{QStringLiteral("Row %1").arg(i), {}};
            for (int c = 0; c < columns; ++c)
                rec.cells << TCell{QStringLiteral("%1").arg(i * 10 + c), QString()};
            m->AddChild(nullptr, rec);
        }
    }

    bool Show() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowExposed(&window);
    }

    // Rows higher than one line (a 40-pixel icon in the name column): text cells get a memo box.
    void MakeRowsTall() {
        tree->setIconSize(QSize(40, 40));
        QPixmap pixmap(40, 40);
        pixmap.fill(Qt::gray);
        const QIcon icon(pixmap);
        tree->Model()->OnGetIcon = [icon](const TreeNode&, int c) { return c == 0 ? icon : QIcon(); };
    }

    TreeNode* Row(int i) const { return tree->Model()->RootNode(i); }
    int RowOf(const TreeNode* node) const { return node->Index(); }
    TCell& Cell(int row, int column) { return Row(row)->Rec<TTestRec>().cells[column]; }
    // Focuses a cell; the grid opens its editor.
    void Focus(int row, int column) { tree->SetFocusedCell(Row(row), column); }
    QWidget* Control() const { return tree->ActiveEditor() ? tree->ActiveEditor()->Control() : nullptr; }
    // Where a key goes now: the focused widget, as for a user at the keyboard.
    static QWidget* KeyTarget() { return QApplication::focusWidget(); }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(KeyTarget(), key, modifiers);
    }
    // Types text, one key event per character (also for letters outside ASCII).
    static void Type(const QString& text) {
        for (QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(KeyTarget(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, KeyTarget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    QWidget window;
    TVSTree* tree;
    QLineEdit* outside;
    QStringList log;
    std::function<std::unique_ptr<TVSTCustomEditor>(const TCell& cell, int column)> editorFor;
};
