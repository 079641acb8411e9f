/*
 * Asks for a text file through FileDialogSeam and confirms overwriting an existing one. It then
 * exports with VSTExportToText and opens the result, and if nothing opens it, offers to open its
 * folder.
 */
#include "VSTExportDialog.h"

#include "FileDialogSeam.h"
#include "HSDialogs.h"
#include "VSTExport.h"
#include "VSTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void VSTExportToTextAsked(TVSTree* tree, const QString& title, int columnCount) {
    const QString path =
        FileDialogSeam::getSaveFileName(tree->window(), QStringLiteral("Экспорт в txt"), title,
                                        QStringLiteral("Все файлы (*.*);;txt-файлы (*.txt) (B*.txt)"),
                                        QStringLiteral("txt"), QStringLiteral("export"));
    if (path.isEmpty())
        return;
    if (QFile::exists(path) && !MsgConfirm(QStringLiteral("Перезаписать существующий файл?\r\n") + path))
        return;
    // The function returns when nothing was written (empty grid, cancel, file error) and when the
    // file opened. Only a written file that nothing opened reaches the message below.
    if (!VSTExportToText(tree, path, columnCount) || FileDialogSeam::openDocument(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (MsgConfirm(
            QStringLiteral("Данные записаны в файл\r\n") + QDir::toNativeSeparators(path) +
            QStringLiteral("\r\nПрограмма для открытия txt-файлов не найдена. Открыть папку с файлом?")))
        FileDialogSeam::openDocument(folder);
}
