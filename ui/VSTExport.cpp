/*
 * Exports the visible rows of a tree grid to an .xlsx workbook through libxlsxwriter, or to a
 * ";"-separated 8-bit text file. Both paths collect the visible rows once and turn each cell into
 * a TExportCell through ExportCell. A cell gets a typed number or date only when it is a
 * table-grid field that has a value and no display text. After each row they report to a
 * TExportProgress, which pumps events and stops the export on cancel or when the grid is gone. The
 * workbook is built under a Latin working name in the temporary folder and closed on a helper
 * thread while events keep running. Only then is it renamed to the requested path; a scope guard
 * removes the working file on every other exit.
 */
#include "VSTExport.h"

#include "AnsiCodec.h"
#include "Errors.h"
#include "FileDialogSeam.h"
#include "HSDialogs.h"
#include "NarrowPath.h"
#include "NumberText.h"
#include "VSTDateBox.h"
#include "VSTInspectorTable.h"
#include "VSTree.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <xlsxwriter.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Excel's limit for the text of a cell.
constexpr int MaxCellText = 32767;

// The progress of an export: a modal dialog that appears when the export takes a moment, keeps
// the program painting and offers to cancel. The grid cannot change meanwhile (the dialog is
// modal), and a grid that went away ends the export.
class TExportProgress {
public:
    // The dialog's range is 0 to the row count. With a minimum duration of 400 ms it never shows
    // for quick exports. With auto close and auto reset off, reaching the maximum does not hide or
    // reset it before Finishing relabels it.
    TExportProgress(TVSTree* tree, int total)
        : FTree(tree), FDialog(QStringLiteral("Экспорт..."), QStringLiteral("Отмена"), 0, total) {
        FDialog.setObjectName(QStringLiteral("ExportProgress"));
        FDialog.setWindowTitle(QStringLiteral("Domarix"));
        FDialog.setWindowModality(Qt::ApplicationModal);
        FDialog.setMinimumDuration(400);
        FDialog.setAutoClose(false);
        FDialog.setAutoReset(false);
        FTimer.start();
    }
    // After a row: lets pending events run now and then; false when the export is to stop.
    bool Step(int done) {
        // Events run at most once per 40 ms, so a long export does not spend its time in the event
        // loop. For example, at 0.1 ms per row, about one call in 400 pumps events.
        if (FTimer.elapsed() >= 40) {
            FTimer.restart();
            FDialog.setValue(done);
            QCoreApplication::processEvents();
        }
        // FTree is a QPointer: it turns null when the grid is destroyed while events run, and the
        // export then stops exactly as on cancel.
        return FTree && !FDialog.wasCanceled();
    }
    // The rows are written; what follows cannot be cancelled.
    void Finishing() {
        // Without a cancel button, wasCanceled cannot turn true while the workbook is being
        // closed.
        FDialog.setCancelButton(nullptr);
        FDialog.setLabelText(QStringLiteral("Сохранение..."));
    }

private:
    QPointer<TVSTree> FTree;
    QProgressDialog FDialog;
    QElapsedTimer FTimer;
};

// The visible nodes are gathered in display order before writing starts, so the row count is known
// for the progress range and the loops can index rows directly.
std::vector<const TreeNode*> VisibleRows(const TVSTree* tree) {
    std::vector<const TreeNode*> rows;
    for (const TreeNode* n = tree->GetFirstVisible(); n; n = tree->GetNextVisible(n))
        rows.push_back(n);
    return rows;
}

// A date value of the inspector: in the field's edit format, or as the inspector writes dates.
QDateTime ParseDate(const QString& text, const QString& editFormat) {
    // The field's own format is tried first, then the inspector's fixed formats from longest to
    // shortest. For each format a full date-time parse comes before a date-only parse, which
    // yields midnight. An invalid result means no format matched, as with "31.02.2021".
    QStringList formats;
    if (!editFormat.isEmpty())
        formats << TVSTDateBox::QtFormat(editFormat);
    formats << QStringLiteral("dd.MM.yyyy HH:mm:ss") << QStringLiteral("dd.MM.yyyy HH:mm")
            << QStringLiteral("dd.MM.yyyy");
    for (const QString& format : formats) {
        const QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid())
            return dt;
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

// The cut is made on the QString length in UTF-16 units, before encoding to the UTF-8 that
// libxlsxwriter takes.
QByteArray CellUtf8(const QString& text) {
    return (text.size() > MaxCellText ? text.left(MaxCellText) : text).toUtf8();
}

[[noreturn]] void WorkbookFailed() {
    throw EDomarixError(QStringLiteral("Ошибка создания книги Excel"));
}

} // namespace

// The text always comes from the model's OnGetText, or is empty without one. A typed value is
// added only when all of these hold: the tree is a table grid, the node is a table record, the
// column maps to a field, the field's value slot exists, its display text is empty and its value
// is not empty. Kinds 3 and 4 become Number when ParseNumberText accepts the value, and kind 6
// becomes Date or DateTime. Everything else stays Text.
TExportCell ExportCell(const TVSTree* tree, const TreeNode& node, int column) {
    TExportCell cell;
    const TreeModel* model = tree->Model();
    cell.text = model->OnGetText ? model->OnGetText(node, column) : QString();
    const TVSTTableGrid* grid = TVSTTableGrid::Of(tree);
    const int field = TableColumnField(tree, column);
    if (!grid || field < 0 || !node.Is<TTablRec>())
        return cell;
    const TFieldRec& f = TableDef(grid->TableIdx()).AFields.at(field);
    const TTablRec& row = node.Rec<TTablRec>();
    if (f.AVI < 0 || f.AVI >= row.AValues.size() || !row.AValues.at(f.AVI).AFieldText.isEmpty())
        return cell;
    const QString& value = row.AValues.at(f.AVI).AFieldValue;
    if (value.isEmpty())
        return cell;
    if (f.AValueKind == 3 || f.AValueKind == 4) {
        double number = 0;
        if (ParseNumberText(value, number)) {
            cell.kind = TExportCell::Number;
            cell.number = number;
        }
    } else if (f.AValueKind == 6) {
        const QDateTime dt = ParseDate(value, f.AEditFormat);
        if (dt.isValid()) {
            // A time of exactly midnight counts as a plain date, so "05.03.2021 00:00" gets the
            // date format and not the date-time one.
            cell.kind = dt.time() == QTime(0, 0) ? TExportCell::Date : TExportCell::DateTime;
            cell.date = dt;
        }
    }
    return cell;
}

// Bijective base 26 on a 1-based n: each step prepends the letter (n-1)%26 and continues with
// (n-1)/26. Column 27 gives n=28, so 'B', then n=1, so 'A': "AB". Column 0 gives "A", and a
// negative column gives an empty name.
QString XlsColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Forbidden characters become blanks before simplified() collapses whitespace, and the cut to 31
// comes before the apostrophes are stripped. So "'Итоги: март'" becomes "'Итоги март'" and then
// "Итоги март".
QString XlsSheetName(const QString& title) {
    QString name = title;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u' ';
    }
    name = name.simplified().left(31);
    // One apostrophe goes per pass, a leading one first, until neither end has one. trimmed() then
    // drops blanks the stripping uncovered.
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = name.startsWith(u'\'') ? name.mid(1) : name.chopped(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

bool ExportGridToXlsx(TVSTree* tree, const QString& path, const QString& sheetName) {
    const std::vector<const TreeNode*> rows = VisibleRows(tree);
    const int columns = tree->ColumnCount();
    // libxlsxwriter opens its files with the C library's narrow calls, which on Windows take the
    // ANSI code page (NarrowPath.h): its temporary files go to the temporary folder by a name they
    // can open, and so does the workbook, under a working name of Latin letters; the finished
    // workbook then takes its own name.
    const QString tempFolder = QDir::toNativeSeparators(QDir::tempPath());
    // An empty narrow name means the folder has no form the library can open. The export stops
    // before any file exists.
    QByteArray tmpDir = NarrowFolderName(tempFolder);
    if (tmpDir.isEmpty())
        throw EDomarixError(
            QStringLiteral("Путь к папке временных файлов\r\n") + tempFolder +
            QStringLiteral("\r\nсодержит символы, которых нет в кодовой странице Windows, и у "
                           "папки нет короткого имени: книгу Excel создать нельзя. Укажите "
                           "в переменных среды TMP и TEMP папку с латинскими буквами в пути."));
    lxw_workbook_options options{};
    // Rows go to the file as they are written, so that a large grid needs little memory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpDir.data();
    // 16 hex characters of a random UUID make a working name of Latin letters and digits only. Its
    // Latin-1 bytes therefore name the same file that Qt reaches through `working`.
    const QString workingName =
        QStringLiteral("domarix-%1.xlsx").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    const QString working = QDir(QDir::tempPath()).filePath(workingName);
    // The guard removes the working file on every exit (exceptions, cancellation, failed rename)
    // until dismiss() after the final rename.
    auto dropWorking = qScopeGuard([&working] { QFile::remove(working); });
    // The library gets the narrow folder name joined with the working name, while Qt refers to the
    // same file by its full path in `working`.
    const QByteArray narrowWorking = tmpDir + QDir::separator().toLatin1() + workingName.toLatin1();
    lxw_workbook* book = workbook_new_opt(narrowWorking.constData(), &options);
    if (!book)
        WorkbookFailed();
    // The UTF-8 bytes are held in a named array so they live through the call. An empty sheetName
    // passes nullptr, and the library chooses its default name.
    const QByteArray sheetUtf8 = sheetName.isEmpty() ? QByteArray() : XlsSheetName(sheetName).toUtf8();
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, sheetName.isEmpty() ? nullptr : sheetUtf8.constData());
    if (!sheet) {
        workbook_close(book);
        WorkbookFailed();
    }
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    // Whole numbers shown in full: a spreadsheet shows long codes (account numbers) in its General
    // format as 1,002E+11.
    lxw_format* integerFormat = workbook_add_format(book);
    format_set_num_format(integerFormat, "0");
    // All allocations are checked together. The workbook is closed before raising, so the library
    // releases what it opened.
    if (!sheet || !header || !dateFormat || !dateTimeFormat || !integerFormat) {
        workbook_close(book);
        WorkbookFailed();
    }
    // completed turns false only through progress.Step. The row loop then stops after the current
    // row, but the workbook is still closed below.
    bool completed = true;
    TExportProgress progress(tree, int(rows.size()));
    // With no rows or no columns nothing is written, not even the captions, and the sheet stays
    // empty.
    if (!rows.empty() && columns > 0) {
        for (int c = 0; c < columns; ++c) {
            // Pixels are turned into character widths at 7 pixels per character, with at least 40
            // pixels. A 140-pixel column gets width 20; a 20-pixel one gets 40/7 ≈ 5.7.
            const double width = std::max(tree->columnWidth(c), 40) / 7.0;
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
            worksheet_write_string(sheet, 0, lxw_col_t(c),
                                   CellUtf8(tree->Model()->ColumnCaption(c)).constData(), header);
        }
        for (size_t i = 0; i < rows.size() && completed; ++i) {
            // Sheet row 0 holds the captions, so grid row i goes to sheet row i+1.
            const lxw_row_t r = lxw_row_t(i + 1);
            for (int c = 0; c < columns; ++c) {
                const TExportCell cell = ExportCell(tree, *rows[i], c);
                switch (cell.kind) {
                case TExportCell::Number: {
                    const double magnitude = std::fabs(cell.number);
                    // Whole numbers from 1e11 on get the "0" format; from 1e15 on, the grid's text
                    // is written instead. For example, 123456789012 becomes a number formatted
                    // "0", and 1234567890123456 becomes its text. A fractional value at any size
                    // is written with no format.
                    const bool longInteger = magnitude >= 1e11 && std::floor(magnitude) == magnitude;
                    if (longInteger && magnitude >= 1e15)
                        // Past the digits a spreadsheet number keeps: the code as it reads.
                        worksheet_write_string(sheet, r, lxw_col_t(c), CellUtf8(cell.text).constData(),
                                               nullptr);
                    else
                        worksheet_write_number(sheet, r, lxw_col_t(c), cell.number,
                                               longInteger ? integerFormat : nullptr);
                    break;
                }
                case TExportCell::Date:
                case TExportCell::DateTime: {
                    const QDate d = cell.date.date();
                    const QTime t = cell.date.time();
                    // Milliseconds ride along as a fraction of the seconds, e.g. 12.5 for 12 s 500
                    // ms.
                    lxw_datetime dt{d.year(), d.month(),  d.day(),
                                    t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                    worksheet_write_datetime(sheet, r, lxw_col_t(c), &dt,
                                             cell.kind == TExportCell::Date ? dateFormat : dateTimeFormat);
                    break;
                }
                case TExportCell::Text:
                    // Empty texts are skipped, so the sheet holds no blank string cells.
                    if (!cell.text.isEmpty())
                        worksheet_write_string(sheet, r, lxw_col_t(c), CellUtf8(cell.text).constData(),
                                               nullptr);
                    break;
                }
            }
            completed = progress.Step(int(i + 1));
        }
    }
    // Packing the workbook takes a while for a large grid: it runs beside the event loop.
    progress.Finishing();
    // The close writes and packs the whole file, so it runs on its own thread. The GUI thread
    // polls the atomic flag, handling events for up to 20 ms and then sleeping 5 ms, so the window
    // keeps painting. `error` is written only by the closer and read after join().
    std::atomic<bool> closed = false;
    lxw_error error = LXW_NO_ERROR;
    std::thread closer([&] {
        error = workbook_close(book);
        closed = true;
    });
    while (!closed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    closer.join();
    // A cancelled export still waits for the close. Returning here leaves the working file to the
    // guard, and `path` is never touched.
    if (!completed)
        return false;
    if (error != LXW_NO_ERROR)
        WorkbookFailed();
    // An existing file at path is removed first because QFile::rename does not overwrite. If
    // either step fails, the guard removes the working file and the message names the target.
    if ((QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(working, path))
        throw EDomarixError(QStringLiteral("Ошибка доступа к файлу ") + QDir::toNativeSeparators(path));
    dropWorking.dismiss();
    return true;
}

// The workbook goes into a Domarix subfolder of the temporary folder, named from the title and a
// stamp to the second. A name already taken gets " (2)", " (3)" and so on.
void VSTExportToExcel(TVSTree* tree, const QString& title) {
    QDir dir(QDir::tempPath());
    dir.mkpath(QStringLiteral("Domarix"));
    dir.cd(QStringLiteral("Domarix"));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dir.filePath(QStringLiteral("%1 %2.xlsx").arg(title, stamp));
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2 (%3).xlsx").arg(title, stamp).arg(n));
    if (!ExportGridToXlsx(tree, path, title))
        return;
    // When the desktop opens it, the workbook stays in the temporary folder.
    if (FileDialogSeam::openDocument(path))
        return;
    // Nothing opens workbooks here: the workbook is kept, and the user may put it elsewhere.
    if (!MsgConfirm(QStringLiteral("Excel не найден. Книга сохранена в файл\r\n") +
                    QDir::toNativeSeparators(path) + QStringLiteral("\r\nСохранить её в другое место?")))
        return;
    const QString target = FileDialogSeam::getSaveFileName(
        tree->window(), QStringLiteral("Экспорт в Excel"), QFileInfo(path).fileName(),
        QStringLiteral("Книги Excel (*.xlsx)"), QStringLiteral("xlsx"), QStringLiteral("export"));
    // An empty choice counts as cancel. Choosing the same file would have it removed below before
    // the copy, so that case returns and leaves the workbook in place.
    if (target.isEmpty() || QFileInfo(target).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return;
    // QFile::copy does not overwrite, so an existing target is removed first.
    if (QFile::exists(target) && !QFile::remove(target))
        throw EDomarixError(QStringLiteral("Ошибка доступа к файлу ") + QDir::toNativeSeparators(target));
    if (!QFile::copy(path, target))
        throw EDomarixError(QStringLiteral("Ошибка доступа к файлу ") + QDir::toNativeSeparators(target));
    // The copy is the user's; the temporary workbook is not left behind.
    QFile::remove(path);
}

// The rows are gathered before the file is opened, so an empty grid leaves any existing file at
// path untouched.
bool VSTExportToText(TVSTree* tree, const QString& path, int columnCount) {
    const std::vector<const TreeNode*> rows = VisibleRows(tree);
    if (rows.empty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MsgError(QStringLiteral("Ошибка доступа к файлу ") + path);
        return false;
    }
    // A negative columnCount means all columns, and a larger one is cut to the grid's count: 5 on
    // a 3-column grid writes 3.
    const int columns = columnCount < 0 ? tree->ColumnCount() : std::min(columnCount, tree->ColumnCount());
    TExportProgress progress(tree, int(rows.size()));
    QStringList cells;
    for (size_t i = 0; i < rows.size(); ++i) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells << ExportCell(tree, *rows[i], c).text;
        file.write(ToAnsi(cells.join(u';') + QStringLiteral("\r\n")));
        // On cancel, or when the grid was destroyed, the partly written file is removed and false
        // returned.
        if (!progress.Step(int(i + 1))) {
            file.close();
            file.remove();
            return false;
        }
    }
    file.close();
    // QFile keeps its error state, so one check after close() covers a write that failed on any
    // line.
    if (file.error() != QFileDevice::NoError)
        throw EDomarixError(QStringLiteral("Ошибка доступа к файлу ") + path);
    return true;
}
