#pragma once

#include <QDialog>

class QAction;
class QPushButton;
class QWidget;

// The base of every modal editor and prompt: a fixed-size dialog, centred on the screen when first
// shown, with a bottom panel holding "&OK" (the default button: Enter in a one-line box presses it)
// and "О&тмена" (Esc) at its right. Cancel closes with Rejected. The OK command does nothing of its
// own: a derived dialog says what it does (actOKExecute, usually checks, a write and accept()) and
// when it is enabled (actOKUpdate, evaluated whenever the user interface goes idle).
//
// Callers show the dialog with Execute(), never with exec(): when the write of OK finds that its
// record is gone (ERecordGone), the dialog closes and Execute() raises the error in the caller's
// command, which tells the user and reloads what it lists (one path for every editor).
class TOkCancelForm : public QDialog {
    Q_OBJECT
public:
    explicit TOkCancelForm(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it closed with OK. Raises ERecordGone when OK found the
    // record gone.
    bool Execute();

    QAction* actOK() const { return FActOK; }
    QPushButton* btnOK() const { return FBtnOK; }
    QPushButton* btnCancel() const { return FBtnCancel; }

protected:
    // The area above the bottom panel; derived dialogs lay out their controls in it.
    QWidget* Body() const { return FBody; }

    virtual void actOKExecute() {}
    virtual bool actOKUpdate() { return true; }
    // Called every time the dialog is shown or becomes the active window.
    virtual void FormActivated() {}

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* FBody;
    QAction* FActOK;
    QPushButton* FBtnOK;
    QPushButton* FBtnCancel;
    bool FPlaced = false;
};
