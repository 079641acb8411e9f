#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of import files, the text export and digests: Windows-1251 on every
// platform, from a table of our own (no ICU or system converter, so the bytes are the same
// everywhere). Bytes below 0x80 are ASCII; each of 0x80–0xFF stands for one character (0x98, which
// the code page leaves unassigned, for U+0098). Characters the code page lacks become "?".
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
