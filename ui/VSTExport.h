#pragma once

#include <QDateTime>
#include <QString>

class TVSTree;
class TreeNode;

// Export of a grid out of the program: into a spreadsheet workbook (.xlsx) that the desktop's
// spreadsheet application opens, or into a ";"-separated text file. Every column is exported in
// its index order (whatever its place on screen), every visible row in display order. A large
// export keeps the program painting and shows its progress; it can be cancelled.

// A cell as exported: the text the grid shows, and for the record inspector's number and date
// fields the value itself, so that the workbook holds numbers and dates.
struct TExportCell {
    enum Kind { Text, Number, Date, DateTime };
    Kind kind = Text;
    QString text;
    double number = 0;
    QDateTime date;
};
TExportCell ExportCell(const TVSTree* tree, const TreeNode& node, int column);

// The spreadsheet name of a column (0-based): A … Z, AA … AZ, BA …
QString XlsColumnName(int column);

// Writes the grid into a new workbook at `path`: row 1 the column captions, then one row per
// visible grid row. Raises "Ошибка создания книги Excel" when the workbook cannot be written.
// False when the user cancelled (the file is then removed).
bool ExportGridToXlsx(TVSTree* tree, const QString& path);

// Writes the grid into a new workbook in the temporary folder, named after `title`, and opens it
// with the desktop's spreadsheet application. When none opens it, the user is told where the
// workbook was saved ("Excel не найден. …") and may save it elsewhere (a file dialog).
void VSTExportToExcel(TVSTree* tree, const QString& title);

// Writes one line per visible grid row, the cells joined by ";" (no header, no quoting), lines
// ended by CR LF, in the 8-bit code page. A grid without visible rows creates no file. A file
// that cannot be written shows "Ошибка доступа к файлу <path>" and nothing is written. False when
// nothing was written.
// `columnCount` limits the file to the first columns of the grid (all of them when negative).
bool VSTExportToText(TVSTree* tree, const QString& path, int columnCount = -1);
