#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of import files, the text export and digests: the system's ANSI code page on
// Windows, Windows-1251 elsewhere. Characters the code page lacks become "?".
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
