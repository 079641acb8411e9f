/*
 * Puts the program's file dialogs behind one seam. Names queued by setNextFileName answer in order
 * instead of a dialog, each request is recorded in the history with its answer and start folder,
 * and the document opener can be replaced. A purpose's start folder is the one last chosen for it
 * in this run, else the one in the settings, else the documents folder. Only answers from a shown
 * dialog are written to the settings, so queued names change no stored folder. reset clears the
 * queue, the history, the in-memory folders and the opener, and leaves the settings untouched.
 */
#include "FileDialogSeam.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace FileDialogSeam {

namespace {

QList<QString>& queued() {
    static QList<QString> names;
    return names;
}

QList<Request>& requests() {
    static QList<Request> list;
    return list;
}

QHash<QString, QString>& folders() {
    static QHash<QString, QString> used;
    return used;
}

QString SettingsKey(const QString& purpose) {
    // An empty purpose shares the key "Folders/Other" with any purpose named "Other".
    return QStringLiteral("Folders/") + (purpose.isEmpty() ? QStringLiteral("Other") : purpose);
}

// Keeps the folder of a chosen file for the next dialog of the purpose.
void Remember(const QString& purpose, const QString& path, bool shown) {
    // A cancelled dialog gives an empty path, so the previous folder is kept.
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    folders().insert(purpose, folder);
    if (shown)
        QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"))
            .setValue(SettingsKey(purpose), folder);
}

std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> fn;
    return fn;
}

} // namespace

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder or that folder
    // does not exist.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString StartFolder(const QString& purpose) {
    QString folder = folders().value(purpose);
    if (folder.isEmpty())
        folder = QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"))
                     .value(SettingsKey(purpose))
                     .toString();
    // A remembered folder that no longer exists is ignored, and the documents folder is used
    // instead.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : DocumentsFolder();
}

void setNextFileName(const QString& path) {
    queued().append(path);
}

int pendingFileNames() {
    return int(queued().size());
}

const QList<Request>& history() {
    return requests();
}

void reset() {
    queued().clear();
    requests().clear();
    folders().clear();
    opener() = nullptr;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                        const QString& filter, const QString& defaultSuffix, const QString& purpose) {
    const QString folder = StartFolder(purpose);
    // A relative name is placed in the start folder, e.g. "act.pdf" with "/home/u/Docs" proposes
    // "/home/u/Docs/act.pdf"; an empty or absolute name stays as given.
    const QString proposed =
        fileName.isEmpty() || QFileInfo(fileName).isAbsolute() ? fileName : QDir(folder).filePath(fileName);
    QString answer;
    // Queued names are used first in, first out, and the dialog appears only when none is left.
    const bool shown = queued().isEmpty();
    if (!shown) {
        answer = queued().takeFirst();
    } else {
        // With no proposed name the dialog opens at the folder itself.
        QFileDialog dialog(parent, caption, proposed.isEmpty() ? folder : proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // The program asks about overwriting itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // Cancelling or selecting nothing leaves the answer empty.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().first();
    }
    // The history keeps the caller's fileName, not the proposed path, together with the answer and
    // the start folder.
    requests().append({caption, fileName, filter, defaultSuffix, answer, folder});
    Remember(purpose, answer, shown);
    return answer;
}

// Takes the queued name, or shows the dialog when none is queued.
static QString AskOpen(QWidget* parent, const QString& purpose, const QString& caption,
                       const QString& filter) {
    const QString folder = StartFolder(purpose);
    const bool shown = queued().isEmpty();
    // getOpenFileName returns an empty string on cancel, which Remember then ignores.
    const QString answer =
        shown ? QFileDialog::getOpenFileName(parent, caption, folder, filter) : queued().takeFirst();
    requests().append({caption, QString(), filter, QString(), answer, folder});
    Remember(purpose, answer, shown);
    return answer;
}

bool openDocument(const QString& path) {
    // A set opener replaces the desktop service, and its result is returned.
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(std::function<bool(const QString&)> fn) {
    opener() = std::move(fn);
}

} // namespace FileDialogSeam

// The global entry point, which goes through the same queue, history and remembered folders.
QString AskOpenFileName(QWidget* parent, const QString& purpose, const QString& caption,
                        const QString& filter) {
    return FileDialogSeam::AskOpen(parent, purpose, caption, filter);
}
