/*
 * Builds a register window's toolbar rows from command specs and offers the stock specs the
 * registers use. The first row holds plain actions, separators and drop-down buttons whose menu
 * items are actions too. The second row exists only for a year list or a building command. Every
 * created action is kept in TRegisterToolBars::actions, which Action searches by object name.
 */
#include "RegisterToolBars.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The images are read once and shared by every register window.
QIcon Image(QWidget* owner, QStyle::StandardPixmap image) {
    // The cache is keyed by the StandardPixmap value; the style of the first window that asks
    // decides the icon for all windows.
    static QHash<int, QIcon> images;
    auto it = images.constFind(image);
    if (it == images.constEnd())
        it = images.insert(image, owner->style()->standardIcon(image));
    return it.value();
}

QAction* MakeAction(QWidget* owner, const TCommandSpec& spec) {
    auto* action = new QAction(Image(owner, spec.image), spec.caption, owner);
    action->setObjectName(QLatin1String(spec.name));
    if (!spec.hint.isEmpty()) {
        action->setToolTip(spec.hint);
        action->setStatusTip(spec.hint);
    }
    if (!spec.key.isEmpty()) {
        // The window's own key: other open windows have the same commands.
        action->setShortcut(spec.key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Adding the action to the window makes its shortcut work for menu items too, while focus
        // is anywhere inside the window.
        owner->addAction(action);
    }
    return action;
}

QToolBar* MakeBar(QWidget* owner, const char* name, Qt::ToolButtonStyle style) {
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QLatin1String(name));
    bar->setMovable(false);
    bar->setToolButtonStyle(style);
    return bar;
}

// The buttons of the command row share the width of the widest one.
void EqualWidths(QToolBar* bar) {
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    int width = 0;
    // For example, buttons 60 and 84 pixels wide both get a minimum width of 84.
    for (QToolButton* b : buttons)
        width = std::max(width, b->sizeHint().width());
    for (QToolButton* b : buttons)
        b->setMinimumWidth(width);
}

} // namespace

// The empty braces are the item list; QKeySequence::Save is the platform's standard save key.
TCommandSpec SaveCommand() {
    return {"actSave",
            QStringLiteral("Сохранить"),
            QStringLiteral("Сохранить изменения"),
            QStyle::SP_DialogSaveButton,
            {},
            QKeySequence::Save};
}

TCommandSpec CancelCommand() {
    return {"actCancel", QStringLiteral("Отмена"), QStringLiteral("Отменить все изменения"),
            QStyle::SP_DialogCancelButton};
}

TCommandSpec CloseCommand() {
    return {"actClose", QStringLiteral("Закрыть"), QStringLiteral("Закрыть журнал"),
            QStyle::SP_DialogCloseButton};
}

TCommandSpec AddCommand(const char* name, const QString& hint) {
    return {name, QStringLiteral("Добавить"), hint, QStyle::SP_FileDialogNewFolder};
}

TCommandSpec EditCommand(const char* name, const QString& hint) {
    return {name, QStringLiteral("Изменить"), hint, QStyle::SP_FileDialogDetailedView};
}

TCommandSpec DeleteCommand(const char* name, const QString& hint) {
    // The Delete key triggers it while focus is inside the window.
    return {name, QStringLiteral("Удалить"), hint, QStyle::SP_TrashIcon, {}, QKeySequence(Qt::Key_Delete)};
}

TCommandSpec NoteCommand() {
    return {"actNote", QStringLiteral("Примеч."), {}, QStyle::SP_FileDialogInfoView};
}

TCommandSpec Separator() {
    // A spec with a null name becomes a separator in CreateRegisterToolBars.
    return {};
}

TCommandSpec ActionsMenu(std::vector<TCommandSpec> items) {
    return {"btActions", QStringLiteral("Действия"), {}, QStyle::SP_FileDialogContentsView, std::move(items)};
}

TCommandSpec ExportMenu() {
    return {"btExport",
            QStringLiteral("Экспорт"),
            {},
            QStyle::SP_DialogSaveButton,
            {{"actExpExcel", QStringLiteral("В Excel"), QStringLiteral("Экспорт в Excel"),
              QStyle::SP_FileDialogDetailedView},
             {"actExpTxt", QStringLiteral("В текстовый файл"), QStringLiteral("Экспорт в txt"),
              QStyle::SP_FileIcon}}};
}

// This is a linear search over the actions, which include menu items and the building command. A
// menu button is a QToolButton, not an action, so Action("btExport") returns nullptr.
QAction* TRegisterToolBars::Action(const char* name) const {
    for (QAction* a : actions) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

TRegisterToolBars CreateRegisterToolBars(QWidget* owner, QBoxLayout* layout, const TRegisterBars& bars) {
    TRegisterToolBars made;
    made.commands = MakeBar(owner, "tbCommands", Qt::ToolButtonTextUnderIcon);
    for (const TCommandSpec& spec : bars.commands) {
        if (!spec.name) {
            made.commands->addSeparator();
            continue;
        }
        // The button has no action of its own; InstantPopup opens the menu on any click. Its items
        // go into made.actions so Action finds them by name.
        if (!spec.items.empty()) {
            auto* menu = new QMenu(owner);
            for (const TCommandSpec& item : spec.items) {
                QAction* action = MakeAction(owner, item);
                made.actions << action;
                menu->addAction(action);
            }
            auto* button = new QToolButton(made.commands);
            button->setObjectName(QLatin1String(spec.name));
            button->setText(spec.caption);
            button->setIcon(Image(owner, spec.image));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setMenu(menu);
            made.commands->addWidget(button);
            continue;
        }
        QAction* action = MakeAction(owner, spec);
        made.actions << action;
        made.commands->addAction(action);
    }
    // Runs after all buttons exist, so menu buttons count toward the widest.
    EqualWidths(made.commands);
    layout->addWidget(made.commands);

    // Without a year list or building, only the command row is made.
    if (!bars.yearList && !bars.building)
        return made;
    made.second = MakeBar(owner, "tbSecond", Qt::ToolButtonTextBesideIcon);
    if (bars.yearList) {
        made.second->addSeparator();
        auto* label = new QLabel(QStringLiteral("Отчетный год:"), made.second);
        label->setObjectName(QStringLiteral("lbYear"));
        label->setContentsMargins(4, 0, 4, 0);
        made.second->addWidget(label);
        // The list is left empty here; TRegisterForm::Start fills it.
        made.edYear = new QComboBox(made.second);
        made.edYear->setObjectName(QStringLiteral("edYear"));
        // Leaves room for a four-digit year.
        made.edYear->setMinimumContentsLength(4);
        made.second->addWidget(made.edYear);
    }
    if (bars.building) {
        // A separator goes between the year list and the building command only when both are
        // shown.
        if (bars.yearList)
            made.second->addSeparator();
        made.actGetBuild =
            MakeAction(owner, {"actGetBuild", QStringLiteral("Выберите дом"), {}, QStyle::SP_DirHomeIcon});
        // Kept in actions as well, so Action("actGetBuild") finds the same action.
        made.actions << made.actGetBuild;
        made.second->addAction(made.actGetBuild);
    }
    layout->addWidget(made.second);
    return made;
}
