// The server's log: one line per event on standard error, with a time stamp.
// Never pass a password or another secret to it.
#pragma once

#include <QString>

void logLine(const QString& text);
