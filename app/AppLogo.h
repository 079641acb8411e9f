#pragma once

#include <QPixmap>

// The program's 48 × 48 logo ("LOGO1"): a house in the program's blue.
QPixmap AppLogo();
