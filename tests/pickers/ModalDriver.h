#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Runs `action` on the modal dialog of class Form as soon as the code under test shows it. When the
// action leaves the dialog open (a failed check in the test, for instance), the dialog is cancelled
// so that the modal call returns and the test can report the failure. A dialog that does not come
// within `expiresMs` is no longer waited for, so the action never reaches a later test's dialog.
template <class Form> void WhenModal(std::function<void(Form*)> action, int expiresMs = 10000) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QObject::destroyed, [waited] { delete waited; });
    QObject::connect(timer, &QTimer::timeout, [timer, waited, expiresMs, action = std::move(action)] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) {
            if (waited->elapsed() > expiresMs) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(form);
        if (form->isVisible())
            form->reject();
    });
    timer->start();
}
