#pragma once

#include <QComboBox>

// A drop-down that tells each time its list closes, whether an item was chosen or not (the list
// of a period selector reloads on every close, as its users expect).
class TCloseUpComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void hidePopup() override;

signals:
    void closedUp();
};
