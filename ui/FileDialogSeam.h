#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The one path of the save dialogs and of opening a document with the desktop's application. A
// test queues the file names the next dialogs return and replaces the opener, and reads back what
// was asked; otherwise the real dialog is shown and the real application started.
namespace FileDialogSeam {

struct Request {
    QString caption;
    QString fileName; // the proposed name
    QString filter;
    QString defaultSuffix;
};

// Queues the file name the next save dialog returns without being shown (empty: cancelled).
void setNextFileName(const QString& path);
int pendingFileNames();
const QList<Request>& history();
// Forgets the queued names, the history and a replaced opener.
void reset();

// A save dialog: the chosen path, empty when cancelled. `filter` is a Qt name filter list
// separated by ";;".
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                        const QString& filter, const QString& defaultSuffix);

// Opens a file with the desktop's default application for its type; false when none could be
// started.
bool openDocument(const QString& path);
// Replaces the opener (tests); an empty function restores the desktop's.
void setDocumentOpener(std::function<bool(const QString& path)> opener);

} // namespace FileDialogSeam
