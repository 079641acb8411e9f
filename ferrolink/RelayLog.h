// The relay's log: time-stamped lines on standard error. Never pass the proxy password to it.
#pragma once

#include <QString>

void relayLog(const QString& text);

// Bytes from outside (a proxy's answer) as one printable log line: printable ASCII stays, a
// backslash and every other byte (line breaks, terminal escapes) are written as \xHH.
QString escapedForLog(const QByteArray& bytes);
