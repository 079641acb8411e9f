/*
 * Writes and recognises the file of failed rows. FailedRowsText gathers the rows with status
 * Failed behind a mark line, FailedRowsFileName proposes the file's name, and IsFailedRowsMark
 * lets the reader spot the mark line so it can drop it.
 */
#include "FailedRowsFile.h"

#include "AnsiCodec.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString Mark = QStringLiteral("#Domarix: строки с ошибками загрузки");

} // namespace

QByteArray FailedRowsText(const QList<TImpRec>& rows, const QString& inputName, int* count) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QString text;
    int failed = 0;
    for (const TImpRec& r : rows) {
        if (r.AStatus != TImpRec::Failed)
            continue;
        QString note = r.ANote;
        // A note with line breaks would split one row into several lines when read back, so each
        // run of CR and LF becomes one blank.
        note.replace(breaks, QStringLiteral(" "));
        text += r.AFields.join(u';') + u';' + note + QStringLiteral("\r\n");
        ++failed;
    }
    // The count is written before the empty return, so the caller gets 0 when no row failed.
    if (count)
        *count = failed;
    if (failed == 0)
        return QByteArray();
    // The name may not hold the separator: it would move the mark's end into another field.
    QString name = inputName;
    name.replace(u';', u' ');
    name.replace(breaks, QStringLiteral(" "));
    return ToAnsi(Mark + QStringLiteral(" файла ") + name + QStringLiteral("\r\n") + text);
}

QString FailedRowsFileName(const QString& inputPath) {
    return QFileInfo(inputPath).completeBaseName() + QStringLiteral(" ошибки.txt");
}

bool IsFailedRowsMark(const QString& line) {
    QString first = line.section(u';', 0, 0).trimmed();
    // A spreadsheet may have put the field in quotes.
    if (first.size() >= 2 && first.startsWith(u'"') && first.endsWith(u'"'))
        first = first.mid(1, first.size() - 2);
    return first.startsWith(Mark);
}
