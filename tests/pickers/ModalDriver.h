#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs `action` on the modal dialog of class Form as soon as the code under test shows it. When the
// action leaves the dialog open (a failed check in the test, for instance), the dialog is cancelled
// so that the modal call returns and the test can report the failure.
template <class Form> void WhenModal(std::function<void(Form*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action)] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(form);
        if (form->isVisible())
            form->reject();
    });
    timer->start();
}
