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
// When the write of OK finds that its record is gone (ERecordGone), the dialog closes with
// EditorRecordGone.
inline constexpr int EditorRecordGone = 2;

class TOkCancelForm : public QDialog {
    Q_OBJECT
public:
    explicit TOkCancelForm(QWidget* parent = nullptr);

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
