// The relay's tie to the program that started it, for "--attached" runs: the password line and the
// end of standard input. Standard input is read with the system's own calls (not the C library's
// FILE, whose lock a blocked reader would hold while the program's exit flushes the streams).
#pragma once

#include <QString>

#include <functional>

// Reads the first line of standard input, without its line end (UTF-8), one byte at a time, so that
// nothing after the line is taken from the pipe.
QString readInputLine();

// Starts a thread that reads (and drops) standard input until it ends, then calls `ended` (from that
// thread). A program whose parent holds the writing end of the pipe thereby learns that the parent is
// gone, however it ended.
void watchInputEnd(std::function<void()> ended);
