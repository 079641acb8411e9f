/*
 * Shows the import window's file dialog, or, when a test has queued names through the
 * ImpFileDialogSeam functions, answers with the next queued name and shows nothing. Each call
 * records its filter first, whichever way it is answered. The "|"-separated filter is turned into
 * Qt's ";;" form, and the folder of an accepted file is kept in the settings for the next dialog.
 */
#include "ImportFileDialog.h"

#include "FileDialogSeam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {

// Function-local statics shared by ImpOpenFileName and the seam functions; they live for the whole
// program run.
QStringList& queued() {
    static QStringList names;
    return names;
}

QStringList& asked() {
    static QStringList filters;
    return filters;
}

// "Описание (A*.txt)|A*.txt|Все|*" → "Описание (A*.txt);;Все (*)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList items;
    // Takes description and pattern in pairs; a last description without a pattern is dropped. For
    // example, "Все|*" gives "Все (*)", while "Описание (A*.txt)|A*.txt" stays "Описание (A*.txt)"
    // because it already ends with its pattern.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = parts.at(i + 1);
        QString item = parts.at(i);
        if (!item.endsWith(QStringLiteral("(") + pattern + u')'))
            item += QStringLiteral(" (") + pattern + u')';
        items << item;
    }
    return items.join(QStringLiteral(";;"));
}

} // namespace

QString ImpOpenFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix) {
    asked().append(filter);
    // A queued name wins over the dialog; a queued empty name comes back empty, as a cancelled
    // dialog does.
    if (!queued().isEmpty())
        return queued().takeFirst();
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilter(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    // The dialog opens where the last file was chosen (the setting "Import/Folder").
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    const QString folder = settings.value(QStringLiteral("Import/Folder")).toString();
    // Never the program's working folder: the user's Documents when no file was chosen yet.
    dialog.setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder
                                                                       : FileDialogSeam::DocumentsFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    // The folder is saved only when a file was accepted; a cancelled dialog leaves the setting
    // unchanged.
    settings.setValue(QStringLiteral("Import/Folder"), QFileInfo(chosen).absolutePath());
    return chosen;
}

namespace ImpFileDialogSeam {
void setNextFileNames(const QStringList& names) {
    queued() = names;
}
const QStringList& askedFilters() {
    return asked();
}
void reset() {
    queued().clear();
    asked().clear();
}
} // namespace ImpFileDialogSeam
