#include "MDIChild.h"

#include "CommandDispatcher.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

TMDIChildForm::TMDIChildForm(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TMDIChildForm::CloseWindow() {
    // The frame closes its widget first and stays when the widget refuses.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame->close();
    return close();
}

void TMDIChildForm::closeEvent(QCloseEvent* event) {
    // A failed save in the question keeps the window, with its changes, and shows the error.
    bool allowed = false;
    RunCommand([this, &allowed] { allowed = ConfirmClose(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
