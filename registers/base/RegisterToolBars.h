#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStyle>

#include <vector>

class QAction;
class QBoxLayout;
class QComboBox;
class QToolBar;
class QWidget;

// One command of a register's toolbar: object name, caption, hint, image and key. A command without
// a name stands for a separator. A command with items is a drop-down menu of those commands (the
// menu button gets the name, caption and image; the items become the window's actions). The key
// works while the focus is anywhere in the window and the command is enabled; a text box keeps the
// keys it edits with.
struct TCommandSpec {
    const char* name = nullptr;
    QString caption;
    QString hint;
    QStyle::StandardPixmap image = QStyle::SP_CustomBase;
    std::vector<TCommandSpec> items = {};
    QKeySequence key = {};
};

// The commands the registers share. "Сохранить" is Ctrl+S, "Удалить" the Delete key.
TCommandSpec SaveCommand();
TCommandSpec CancelCommand();
TCommandSpec CloseCommand();
TCommandSpec AddCommand(const char* name = "actAdd", const QString& hint = {});
TCommandSpec EditCommand(const char* name = "actEdit", const QString& hint = {});
TCommandSpec DeleteCommand(const char* name = "actDelete", const QString& hint = {});
TCommandSpec NoteCommand();
TCommandSpec Separator();
// The drop-down menu "Действия" with the given commands.
TCommandSpec ActionsMenu(std::vector<TCommandSpec> items);
// The drop-down menu "Экспорт" of a grid: "В Excel" (actExpExcel) and "В текстовый файл" (actExpTxt).
TCommandSpec ExportMenu();

// The two toolbar rows of a register: the commands (images above captions, equal widths) and a
// second row with "Отчетный год:" and the year list `edYear` and/or the building command
// `actGetBuild` ("Выберите дом", image beside caption).
struct TRegisterBars {
    QList<TCommandSpec> commands;
    bool yearList = false;
    bool building = false;
};

// What CreateRegisterToolBars made: the actions (owned by the window) and the year list.
struct TRegisterToolBars {
    QList<QAction*> actions;
    QComboBox* edYear = nullptr;
    QAction* actGetBuild = nullptr;
    QToolBar* commands = nullptr;
    QToolBar* second = nullptr;

    // The action of that object name, nullptr when the bars have none.
    QAction* Action(const char* name) const;
};

// Adds the toolbar rows described by `bars` to `layout`.
TRegisterToolBars CreateRegisterToolBars(QWidget* owner, QBoxLayout* layout, const TRegisterBars& bars);
