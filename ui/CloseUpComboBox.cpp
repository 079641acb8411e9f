#include "CloseUpComboBox.h"

#include <QAbstractItemView>

void TCloseUpComboBox::hidePopup() {
    // Only a list that was open closes up (the box also hides its list when it goes away).
    const bool open = view() && view()->window()->isVisible();
    QComboBox::hidePopup();
    if (open)
        emit closedUp();
}
