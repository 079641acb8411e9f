/*
 * Shows an error message in a modal critical QMessageBox with an OK button, handing it to
 * MessageSeam along with a callback that builds and runs the dialog.
 */
#include "StandardErrorBox.h"

#include "MessageSeam.h"

#include <QApplication>
#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    // "Failed" becomes "Failed."; "Failed." and an empty message are returned unchanged.
    if (message.isEmpty() || message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void ShowErrorBox(const QString& message) {
    MessageSeam::Message box;
    box.style = MessageSeam::Style::ErrorBox;
    box.text = ErrorBoxText(message);
    box.kind = mtError;
    box.buttons = mbOK;
    box.title = QStringLiteral("Domarix");
    // The callback reports mrOk however the dialog is closed, since OK is the only button.
    MessageSeam::show(box, [&] {
        QMessageBox dialog(QMessageBox::Critical, box.title, box.text, QMessageBox::Ok,
                           QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("ErrorBox"));
        dialog.exec();
        return int(mrOk);
    });
}
