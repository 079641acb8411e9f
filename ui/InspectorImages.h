#pragma once

#include <QIcon>

// The inspector image list, shared by the inspector and the register windows' group trees:
//   0 a row inside a group, 1 a read-only value, 2 an editable value, 3 a top-level group.
// Out-of-range indexes give a null icon.
QIcon InspectorImage(int index);
