#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The one path every file dialog of the program takes. A test queues the names the next dialogs
// return (an empty name: the dialog was cancelled) and reads back what was asked; when no name is
// queued the real dialog is shown.
namespace FileDialogSeam {

struct Request {
    QString caption;
    QString filter;
    QString answer;
};

void setNextFileName(const QString& path);
int pendingFileNames();
const QList<Request>& history();
void reset();

} // namespace FileDialogSeam

// Asks for an existing file to open; empty when the user cancels. `filter` is in Qt's form
// ("Все изображения (*.jpg *.jpeg);;…"); empty: any file.
QString AskOpenFileName(QWidget* parent, const QString& caption = {}, const QString& filter = {});
