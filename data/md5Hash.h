#pragma once

#include <QByteArray>
#include <QString>

// The MD5 digest of the bytes as 32 upper-case hexadecimal digits.
QString MD5Hex(const QByteArray& bytes);
