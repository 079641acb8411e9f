/*
 * Builds the shared parts of the picker dialogs: the OK/Cancel toolbar, the search row, the
 * zero-margin column layout that holds them, and the wiring of the two actions. CreatePickerLayout
 * puts the toolbar in first, so it sits on top, and AddSearchBar adds its row below it.
 * BindOkCancel must come once the actions exist: it binds them through BindCommand and makes a
 * double click or Enter in the chooser trigger OK. For the mouse and the key, OK's rule is
 * evaluated at that moment rather than relying on the action's last enabled state.
 */
#include "PickerToolBar.h"

#include "CommandRules.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

QToolBar* CreateOkCancelBar(QWidget* owner, QAction*& actOK, QAction*& actCancel) {
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QStringLiteral("tbButtons"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The actions get `owner` as parent, not the bar, and are handed back through the reference
    // parameters for the caller to bind.
    actOK = new QAction(owner->style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("ОК"), owner);
    actOK->setObjectName(QStringLiteral("actOK"));
    actOK->setToolTip(QStringLiteral("ОК"));
    actCancel = new QAction(owner->style()->standardIcon(QStyle::SP_DialogCancelButton),
                            QStringLiteral("Отмена"), owner);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actCancel->setToolTip(QStringLiteral("Отмена"));
    actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    bar->addAction(actOK);
    bar->addAction(actCancel);
    // The buttons that addAction created are direct children of the bar, so they can be measured
    // here. The widest size hint becomes every button's minimum width; for example, hints of 40
    // and 56 pixels both give a minimum of 56.
    int width = 0;
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (QToolButton* b : buttons)
        width = std::max(width, b->sizeHint().width());
    for (QToolButton* b : buttons)
        b->setMinimumWidth(width);
    return bar;
}

QLineEdit* AddSearchBar(QWidget* owner, QVBoxLayout* layout, const QString& caption, QToolBar** bar) {
    auto* tbSearch = new QToolBar(owner);
    tbSearch->setObjectName(QStringLiteral("tbSearch"));
    auto* lbSearch = new QLabel(caption, tbSearch);
    lbSearch->setObjectName(QStringLiteral("lbSearch"));
    auto* edSearch = new QLineEdit(tbSearch);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    // With the field as buddy, the label's mnemonic moves focus to the search field.
    lbSearch->setBuddy(edSearch);
    tbSearch->addWidget(lbSearch);
    tbSearch->addWidget(edSearch);
    layout->addWidget(tbSearch);
    // `bar` is optional; with null the caller just does not receive the toolbar.
    if (bar)
        *bar = tbSearch;
    return edSearch;
}

QVBoxLayout* CreatePickerLayout(QDialog* owner, QAction*& actOK, QAction*& actCancel) {
    // Constructing the layout on `owner` makes it the dialog's top-level layout.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Added first, so the search row and the chooser added by the caller come below it.
    layout->addWidget(CreateOkCancelBar(owner, actOK, actCancel));
    return layout;
}

namespace {

// Enter on a highlighted row of the chooser presses OK.
class TEnterPressesOK : public QObject {
public:
    // The filter is a child of the chooser, so it is destroyed with it; it installs itself, and
    // the caller keeps no pointer.
    TEnterPressesOK(QAbstractItemView* chooser, QAction* actOK, std::function<bool()> okUpdate)
        : QObject(chooser), m_ok(actOK), m_okUpdate(std::move(okUpdate)) {
        chooser->installEventFilter(this);
    }

protected:
    // Events other than key presses go to the base filter. Return or Enter with no modifier
    // besides the keypad one is consumed, even when OK stays disabled, so the view never handles
    // it. Any other key returns false and reaches the view as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Masking out KeypadModifier lets the keypad Enter count as well, while Shift+Enter or
        // Ctrl+Enter pass through to the view.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The rule is evaluated when the interface goes idle; the key may come before that.
        m_ok->setEnabled(m_okUpdate());
        if (m_ok->isEnabled())
            m_ok->trigger();
        return true;
    }

private:
    // The action is not owned by the filter; it belongs to the dialog.
    QAction* m_ok;
    std::function<bool()> m_okUpdate;
};

} // namespace

void BindOkCancel(QDialog* owner, QAction* actOK, QAction* actCancel, std::function<void()> okExecute,
                  std::function<bool()> okUpdate, QAbstractItemView* chooser) {
    // Only okExecute is moved; okUpdate is still needed by the double-click handler and the Enter
    // filter below.
    BindCommand(actOK, std::move(okExecute), okUpdate);
    BindCommand(actCancel, [owner] { owner->reject(); });
    // The rule is re-evaluated before triggering. QAction::trigger does nothing on a disabled
    // action, so a double click while the rule refuses has no effect.
    QObject::connect(chooser, &QAbstractItemView::doubleClicked, owner, [actOK, okUpdate] {
        actOK->setEnabled(okUpdate());
        actOK->trigger();
    });
    new TEnterPressesOK(chooser, actOK, okUpdate);
}
