#pragma once

#include <QIcon>

// The images of the address tree and the building lists:
//   0 region, 1 district and other objects, 2 city or settlement, 3 building, 4 street,
//   5 new building.
// Out-of-range indexes give a null icon.
QIcon AddrImage(int index);
