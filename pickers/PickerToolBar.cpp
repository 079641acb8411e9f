#include "PickerToolBar.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

QToolBar* CreateOkCancelBar(QWidget* owner, QAction*& actOK, QAction*& actCancel) {
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QStringLiteral("tbButtons"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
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
    int width = 0;
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (QToolButton* b : buttons)
        width = std::max(width, b->sizeHint().width());
    for (QToolButton* b : buttons)
        b->setMinimumWidth(width);
    return bar;
}
