#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// printf-like formatting used for every message and statement:
//   %s       text (any value, converted to text)
//   %d       integer;  %.Nd at least N digits (zero padded, sign first)
//   %x       hexadecimal integer, lower case;  %.Nx at least N digits
//   %%       a percent sign
// A directive without a matching argument, an argument of the wrong kind or an unknown
// directive raises EDomarixError.
QString Format(const QString& format, const QVariantList& args);
