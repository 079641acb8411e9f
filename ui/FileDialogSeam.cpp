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
    requests().append({caption, fileName, filter, defaultSuffix});
    if (!queued().isEmpty())
        return queued().takeFirst();
    QFileDialog dialog(parent, caption, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // The program asks about overwriting itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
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
