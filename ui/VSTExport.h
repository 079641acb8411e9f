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
// visible grid row, on a sheet named `sheetName` (XlsSheetName; the library's default when empty).
// Raises "Ошибка создания книги Excel" when the workbook cannot be written. False when the user
// cancelled (the file is then removed).
bool ExportGridToXlsx(TVSTree* tree, const QString& path, const QString& sheetName = {});

// A sheet name a workbook accepts: the characters []:*?/\ become blanks, at most 31 characters,
// no apostrophe at either end; "Лист1" when nothing is left.
QString XlsSheetName(const QString& title);

// Writes the grid into a new workbook in the temporary folder, named after `title` (its sheet
// too), and opens it with the desktop's spreadsheet application. When none opens it, the user is
// told where the workbook was saved ("Excel не найден. …") and may save it elsewhere (a file
// dialog); the temporary workbook is removed once its copy is saved.
void VSTExportToExcel(TVSTree* tree, const QString& title);

// Writes one line per visible grid row, the cells joined by ";" (no header, no quoting), lines
// ended by CR LF, in the 8-bit code page. A grid without visible rows creates no file. A file
// that cannot be written shows "Ошибка доступа к файлу <path>" and nothing is written. False when
// nothing was written.
// `columnCount` limits the file to the first columns of the grid (all of them when negative).
bool VSTExportToText(TVSTree* tree, const QString& path, int columnCount = -1);
