#pragma once

#include <QColor>

// The colours the work plan and its completion paint the facility catalogue with: the facility
// rows' background and the text of the first two group levels.
inline const QColor FacilityColor(234, 243, 251);
inline const QColor Group1Text(128, 0, 0);
inline const QColor Group2Text(0, 0, 128);
