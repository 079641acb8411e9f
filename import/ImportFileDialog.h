#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file dialog of the import window. `filter` lists descriptions and patterns separated by "|"
// ("Все файлы|*"). It opens in the folder of the last file chosen (setting "Import/Folder"). Returns
// the chosen file, empty when the dialog was cancelled.
// A test queues the answers of the next dialogs instead (an empty name cancels); the filters asked
// are recorded.
QString ImpOpenFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix);

namespace ImpFileDialogSeam {
void setNextFileNames(const QStringList& names);
const QStringList& askedFilters();
void reset();
} // namespace ImpFileDialogSeam
