#include "VSTEditDelegate.h"

#include "HSDialogs.h"
#include "VSTEditors.h"
#include "VSTree.h"

#include <QPainter>

TVSTEditDelegate::TVSTEditDelegate(TVSTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

QWidget* TVSTEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    TreeNode* node = m_tree->Model()->NodeAt(index);
    if (!node || !m_tree->OnCreateEditor)
        return nullptr;
    std::unique_ptr<TVSTCustomEditor> editor = m_tree->OnCreateEditor(*node, index.column());
    if (!editor || !editor->PrepareEdit(m_tree, node, index.column(), parent))
        return nullptr;
    QWidget* control = editor->Control();
    m_tree->m_editor = std::move(editor);
    m_tree->m_editNode = node;
    m_tree->m_editColumn = index.column();
    m_tree->m_editorFresh = true;
    return control;
}

void TVSTEditDelegate::setEditorData(QWidget*, const QModelIndex&) const {
    // The editor took its initial value when it was prepared.
}

void TVSTEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    TVSTCustomEditor* active = m_tree->ActiveEditor();
    // Also the view's own commits (the current cell moved) write only what the user changed.
    if (!active || active->Control() != editor || !active->Modified())
        return;
    const QString error = active->InputError();
    if (!error.isEmpty()) {
        // The cell keeps its value; the message comes once the editor is closed, away from the
        // focus change that may be closing it.
        QMetaObject::invokeMethod(
            m_tree, [error] { MsgError(error); }, Qt::QueuedConnection);
        return;
    }
    // The cell's handler may refuse the text by throwing (a typo in a number). The refusal must not
    // pass through the view's commit, which would stay marked as running and drop every later
    // commit: the tree raises it once the commit is over.
    try {
        model->setData(index, active->EndEditText(), Qt::EditRole);
    } catch (...) {
        m_tree->m_refusal = std::current_exception();
    }
}

void TVSTEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    TVSTCustomEditor* active = m_tree->ActiveEditor();
    if (active && active->Control() == editor)
        active->SetBounds(option.rect);
    else
        editor->setGeometry(option.rect);
}

void TVSTEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    TVSTCustomEditor* active = m_tree->ActiveEditor();
    if (active && active->Control() == editor)
        m_tree->EditorReleased();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TVSTEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const TreeNode* owner = m_tree->OnPaintCell ? m_tree->Model()->NodeAt(index) : nullptr;
    bool painted = false;
    if (owner) {
        painter->save();
        painted = m_tree->OnPaintCell(painter, option, *owner, index.column());
        painter->restore();
    }
    if (!painted)
        QStyledItemDelegate::paint(painter, option, index);
    if (m_tree->GridLines()) {
        // Both lines in one call, and only the pen put back: a full save/restore per cell costs more
        // than the lines themselves.
        const QPen pen = painter->pen();
        painter->setPen(option.palette.color(QPalette::Midlight));
        const QRect r = option.rect;
        const QLine lines[2] = {QLine(r.right(), r.top(), r.right(), r.bottom()),
                                QLine(r.left(), r.bottom(), r.right(), r.bottom())};
        painter->drawLines(lines, 2);
        painter->setPen(pen);
    }
    if (m_tree->OnAfterCellPaint) {
        if (const TreeNode* node = m_tree->Model()->NodeAt(index)) {
            painter->save();
            m_tree->OnAfterCellPaint(painter, *node, index.column(), option.rect);
            painter->restore();
        }
    }
}

QSize TVSTEditDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    int height = 0;
    if (m_tree->OnMeasureRowHeight) {
        if (const TreeNode* node = m_tree->Model()->NodeAt(index))
            height = m_tree->OnMeasureRowHeight(*node);
    }
    if (height <= 0)
        height = m_tree->DefaultRowHeight();
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (height > 0)
        size.setHeight(height);
    return size;
}

bool TVSTEditDelegate::eventFilter(QObject*, QEvent*) {
    return false;
}
