#pragma once

#include <QCoreApplication>
#include <QPointer>

// The one instance of a modal dialog class: created on first use and kept until the program ends,
// so every later use finds the window as the previous one left it (position, list, search text).

// Where the instance of the class is kept; null until the first use.
template <class Form> QPointer<Form>& FormOnceSlot() {
    static QPointer<Form> form;
    return form;
}

template <class Form> Form& CreateFormOnce() {
    QPointer<Form>& form = FormOnceSlot<Form>();
    if (!form) {
        Form* created = new Form;
        form = created;
        QCoreApplication* app = QCoreApplication::instance();
        QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                         [kept = QPointer<Form>(created)] { delete kept; });
    }
    return *form;
}
