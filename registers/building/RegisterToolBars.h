#pragma once

class QAction;
class QBoxLayout;
class QWidget;

// The commands every building register shows in its two toolbar rows.
struct TRegisterActions {
    QAction* actSave = nullptr;
    QAction* actCancel = nullptr;
    QAction* actClose = nullptr;
    QAction* actGetBuild = nullptr;
};

// Adds the toolbar rows of a building register to `layout`: "Сохранить", "Отмена", a separator and
// "Закрыть" (images above captions, equal widths), and below them the building button
// "Выберите дом" (image and caption). The actions are owned by `owner`.
TRegisterActions CreateRegisterToolBars(QWidget* owner, QBoxLayout* layout);
