/*
 * Builds the two toolbar rows of a building register. It makes the actions with cached images and
 * tips, a command bar whose buttons are widened to one common width, and a bar holding the
 * building button. The images and the common width are kept in function-level static hashes, so
 * later windows reuse what the first one computed.
 */
#include "RegisterToolBars.h"

#include <QAction>
#include <QBoxLayout>
#include <QHash>
#include <QIcon>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The images are read once and shared by every register window.
QIcon Image(QWidget* owner, QStyle::StandardPixmap image) {
    // Keyed by the pixmap id alone, so each later call returns the icon made from the style of the
    // owner that first asked for that image.
    static QHash<int, QIcon> images;
    auto it = images.constFind(image);
    if (it == images.constEnd())
        it = images.insert(image, owner->style()->standardIcon(image));
    return it.value();
}

QAction* MakeAction(QWidget* owner, const char* name, QStyle::StandardPixmap image, const QString& caption,
                    const QString& hint) {
    auto* action = new QAction(Image(owner, image), caption, owner);
    action->setObjectName(QLatin1String(name));
    // An empty hint leaves both tips unset; the building action is made this way.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

QToolBar* MakeBar(QWidget* owner, const char* name, Qt::ToolButtonStyle style) {
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QLatin1String(name));
    // The rows stay fixed in place: the user cannot drag them within or out of the window.
    bar->setMovable(false);
    bar->setToolButtonStyle(style);
    return bar;
}

} // namespace

TRegisterActions CreateRegisterToolBars(QWidget* owner, QBoxLayout* layout) {
    TRegisterActions a;
    a.actSave = MakeAction(owner, "actSave", QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить"),
                           QStringLiteral("Сохранить изменения"));
    a.actCancel = MakeAction(owner, "actCancel", QStyle::SP_DialogCancelButton, QStringLiteral("Отмена"),
                             QStringLiteral("Отменить все изменения"));
    a.actClose = MakeAction(owner, "actClose", QStyle::SP_DialogCloseButton, QStringLiteral("Закрыть"),
                            QStringLiteral("Закрыть журнал"));
    a.actGetBuild =
        MakeAction(owner, "actGetBuild", QStyle::SP_DirHomeIcon, QStringLiteral("Выберите дом"), {});

    QToolBar* commands = MakeBar(owner, "tbCommands", Qt::ToolButtonTextUnderIcon);
    commands->addAction(a.actSave);
    commands->addAction(a.actCancel);
    commands->addSeparator();
    commands->addAction(a.actClose);
    // Only tool buttons that are direct children of the bar are measured, after all three actions
    // are added, so their size hints reflect caption and image.
    const QList<QToolButton*> buttons = commands->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    if (!buttons.isEmpty()) {
        // The captions and images are the same in every window: the common width is measured once
        // per style and font.
        static QHash<QString, int> widths;
        // The style pointer, style name and font key together decide whether a stored width fits;
        // a window with another style or font measures again.
        const QString key = QString::number(reinterpret_cast<quintptr>(buttons.first()->style())) + u'|' +
                            buttons.first()->style()->name() + u'|' + buttons.first()->font().key();
        auto it = widths.constFind(key);
        if (it == widths.constEnd()) {
            int width = 0;
            // Hints of 70, 64 and 68 pixels, for example, give every button a minimum width of 70,
            // so the row reads as equal columns.
            for (QToolButton* b : buttons)
                width = std::max(width, b->sizeHint().width());
            it = widths.insert(key, width);
        }
        for (QToolButton* b : buttons)
            b->setMinimumWidth(it.value());
    }

    QToolBar* building = MakeBar(owner, "tbBuilding", Qt::ToolButtonTextBesideIcon);
    building->addAction(a.actGetBuild);

    // The commands row goes first and the building row beneath it.
    layout->addWidget(commands);
    layout->addWidget(building);
    return a;
}
