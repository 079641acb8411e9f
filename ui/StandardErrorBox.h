#pragma once

#include <QString>

// The standard error box: the platform's message box titled "Domarix" with an error icon and OK.

// The text the box shows for an error message: the message with a final full stop added when it
// does not end with one.
QString ErrorBoxText(const QString& message);

// Shows the error box for the message (through MessageSeam).
void ShowErrorBox(const QString& message);
