// The server's log: one line per event on standard error, with a time stamp.
// Never pass a password or another secret to it.
#pragma once

#include <QString>

// The text as one log line: backslashes doubled, control and line-separating characters written as
// \xNN, so that a value from a request never forges a line.
QString loggableText(const QString& text);
void logLine(const QString& text);
