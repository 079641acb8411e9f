#pragma once

#include "ImpRec.h"
#include "ImportFormats.h"

#include <QDate>
#include <QList>
#include <QString>

// The date of an import file from its name: characters 2 to 7 of the name without its folder are
// YYMMDD (A230131.txt is dated 31 January 2023).
struct TImpFileDate {
    QDate date;       // invalid when the name holds no valid date
    QString digits;   // characters 2 to 7 of the name
    QString composed; // the text read as a date, DD.MM.20YY
    // "Не удалось преобразовать строку в дату (%s -> %s)" with the two texts above.
    QString ErrorText() const;
};
TImpFileDate ImpFileDate(const QString& path);

// Splits the lines of an import file into rows: every line (including the first; a final line
// break ends the last line) is one row with status 0 and the first `fieldCount` fields separated
// by ";" — missing fields are empty, surplus fields are dropped, nothing is trimmed.
QList<TImpRec> ImpRowsFromText(const QString& text, int fieldCount);

// The text of an import file: UTF-8 when it starts with the UTF-8 byte order mark (which is dropped)
// or is valid UTF-8 with letters beyond ASCII; otherwise the 8-bit code page.
QString ImpFileText(const QByteArray& bytes);
// Reads an import file (see ImpFileText). False when the file cannot be read. A file of saved
// failed rows (FailedRowsFile.h) is told by its first line, which is no row; `failedRows`, when
// given, tells whether the file was one.
bool ReadImpFile(const QString& path, int fieldCount, QList<TImpRec>& rows, bool* failedRows = nullptr);
