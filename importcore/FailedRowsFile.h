#pragma once

#include "ImpRec.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The rows of a load that failed, as a file to fix and load again: a first line that only this
// program writes ("#Domarix: строки с ошибками загрузки файла " and the input's name), then each
// failed row's fields joined by ";" with its note as one more field (line breaks in it made
// blanks), CR LF line ends, in the 8-bit code page. The rows keep the input's format: reading the
// file drops the first line and the notes, so after fixing the rows it loads like the original
// (the date still comes from its name), but adding its rows and replacing nothing. Empty when no
// row failed.
QByteArray FailedRowsText(const QList<TImpRec>& rows, const QString& inputName, int* count = nullptr);

// The name proposed for the failed rows of `inputPath`: the input's name without its suffix, then
// " ошибки.txt" ("A260115.txt" → "A260115 ошибки.txt"): the mode letter and the date stay where the
// load reads them.
QString FailedRowsFileName(const QString& inputPath);

// Whether a line is the first line of a file of saved failed rows. Only its first field counts, so
// the mark survives an editor that pads the lines with separators or drops the notes.
bool IsFailedRowsMark(const QString& line);
