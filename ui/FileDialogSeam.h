#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The one path every file dialog of the program takes, and the opening of a document with the
// desktop's application. A test queues the names the next dialogs return (an empty name: the
// dialog was cancelled), replaces the opener, and reads back what was asked; when no name is
// queued the real dialog is shown and the real application started.
namespace FileDialogSeam {

struct Request {
    QString caption;
    QString fileName; // the proposed name (save dialogs)
    QString filter;
    QString defaultSuffix; // save dialogs
    QString answer;
    QString folder; // where the dialog started
};

// Every dialog has a purpose (what its file is for: "export", "photos"…): it starts in the folder
// of the file last chosen for that purpose, else in the user's Documents, never in the program's
// working folder. The folders are kept for the run and, for files chosen in a shown dialog, in the
// settings (group "Folders").
QString StartFolder(const QString& purpose);
QString DocumentsFolder();

// Queues the file name the next dialog returns without being shown (empty: cancelled).
void setNextFileName(const QString& path);
int pendingFileNames();
const QList<Request>& history();
// Forgets the queued names, the history and a replaced opener.
void reset();

// A save dialog: the chosen path, empty when cancelled. `filter` is a Qt name filter list
// separated by ";;".
// The proposed name, when it has no folder, is put into the start folder.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                        const QString& filter, const QString& defaultSuffix, const QString& purpose);

// Opens a file with the desktop's default application for its type; false when none could be
// started.
bool openDocument(const QString& path);
// Replaces the opener (tests); an empty function restores the desktop's.
void setDocumentOpener(std::function<bool(const QString& path)> opener);

} // namespace FileDialogSeam

// Asks for an existing file to open; empty when the user cancels. `filter` is in Qt's form
// ("Все изображения (*.jpg *.jpeg);;…"); empty: any file.
// It starts where a file was last chosen for `purpose` (FileDialogSeam::StartFolder).
QString AskOpenFileName(QWidget* parent, const QString& purpose = {}, const QString& caption = {},
                        const QString& filter = {});
