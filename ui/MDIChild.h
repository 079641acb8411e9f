#pragma once

#include <QWidget>

class QCloseEvent;

// Base of every register window: a child window of the main window's MDI area, shown maximized when
// created and freed when closed. Closing it, by its own command, by the frame's button or with the
// main window, asks ConfirmClose first and keeps the window open when it says no.
class TMDIChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TMDIChildForm(QWidget* parent = nullptr);

    // Asked before the window closes: true when it may close now. A window with unsaved changes asks
    // about them first.
    virtual bool ConfirmClose() { return true; }

    // Closes the whole child window, its frame included; false when it stays open.
    bool CloseWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
};
