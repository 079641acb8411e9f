// The digest that identifies a signed-in user to the portal's database procedures and file scripts:
// MD5 of login followed by password, the text in Windows-1251, as 32 upper-case hexadecimal digits.
#pragma once

#include <QString>

QString userHash(const QString& login, const QString& password);
