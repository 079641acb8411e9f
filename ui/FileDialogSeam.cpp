#include "FileDialogSeam.h"

#include <QFileDialog>

namespace FileDialogSeam {

namespace {

QStringList& names() {
    static QStringList queue;
    return queue;
}

QList<Request>& requests() {
    static QList<Request> list;
    return list;
}

} // namespace

void setNextFileName(const QString& path) {
    names().append(path);
}

int pendingFileNames() {
    return int(names().size());
}

const QList<Request>& history() {
    return requests();
}

void reset() {
    names().clear();
    requests().clear();
}

// Takes the queued name, or shows the dialog when none is queued.
static QString Ask(QWidget* parent, const QString& caption, const QString& filter) {
    const QString answer = names().isEmpty()
                               ? QFileDialog::getOpenFileName(parent, caption, QString(), filter)
                               : names().takeFirst();
    requests().append({caption, filter, answer});
    return answer;
}

} // namespace FileDialogSeam

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return FileDialogSeam::Ask(parent, caption, filter);
}
