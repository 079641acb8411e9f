#pragma once

#include <QWidget>

// Base of every register window: a child window of the main window's MDI area, shown maximized when
// created and freed when closed.
class TMDIChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TMDIChildForm(QWidget* parent = nullptr);

    // Asked before the main window closes its windows (an organization switch): true when the window
    // may close now. A window with unsaved changes asks about them first.
    virtual bool ConfirmClose() { return true; }
};
