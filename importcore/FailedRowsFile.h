#pragma once

#include "ImpRec.h"

#include <QByteArray>
#include <QList>

// The rows of a load that failed, as a file in the input's format: each failed row's fields joined
// by ";", its note as one more field (line breaks in it made blanks), CR LF line ends, in the 8-bit
// code page. Reading such a file again drops the extra field, so after fixing the rows the file is
// loaded like the original (the date still comes from its name). Empty when no row failed.
QByteArray FailedRowsText(const QList<TImpRec>& rows, int* count = nullptr);
