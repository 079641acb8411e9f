#include "VSTExportDialog.h"

#include "FileDialogSeam.h"
#include "HSDialogs.h"
#include "VSTExport.h"
#include "VSTree.h"

#include <QFile>

void VSTExportToTextAsked(TVSTree* tree, const QString& title, int columnCount) {
    const QString path = FileDialogSeam::getSaveFileName(
        tree->window(), QStringLiteral("Экспорт в txt"), title,
        QStringLiteral("Все файлы (*.*);;txt-файлы (*.txt) (B*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    if (QFile::exists(path) && !MsgConfirm(QStringLiteral("Перезаписать существующий файл?\r\n") + path))
        return;
    if (VSTExportToText(tree, path, columnCount))
        FileDialogSeam::openDocument(path);
}
