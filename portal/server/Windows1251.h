// Text in the Windows-1251 code page, the 8-bit code page of the portal's user digests.
#pragma once

#include <QByteArray>
#include <QString>

// The text's bytes in Windows-1251; characters the code page lacks become "?".
QByteArray toWindows1251(const QString& text);
