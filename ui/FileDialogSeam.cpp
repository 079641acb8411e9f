#include "FileDialogSeam.h"

#include <QDesktopServices>
#include <QFileDialog>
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

std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> fn;
    return fn;
}

} // namespace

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
    opener() = nullptr;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                        const QString& filter, const QString& defaultSuffix) {
    QString answer;
    if (!queued().isEmpty()) {
        answer = queued().takeFirst();
    } else {
        QFileDialog dialog(parent, caption, fileName, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // The program asks about overwriting itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().first();
    }
    requests().append({caption, fileName, filter, defaultSuffix, answer});
    return answer;
}

// Takes the queued name, or shows the dialog when none is queued.
static QString AskOpen(QWidget* parent, const QString& caption, const QString& filter) {
    const QString answer = queued().isEmpty()
                               ? QFileDialog::getOpenFileName(parent, caption, QString(), filter)
                               : queued().takeFirst();
    requests().append({caption, QString(), filter, QString(), answer});
    return answer;
}

bool openDocument(const QString& path) {
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(std::function<bool(const QString&)> fn) {
    opener() = std::move(fn);
}

} // namespace FileDialogSeam

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return FileDialogSeam::AskOpen(parent, caption, filter);
}
