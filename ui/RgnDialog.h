#pragma once

#include "MsgDlgTypes.h"
#include "RgnDialogGeometry.h"

#include <QColor>
#include <QDialog>
#include <QRegion>

class QLabel;
class QPushButton;

// The colour the next TfRgnDialog is created with (the background of the kind it will show).
void SetRgnDialogColour(const QColor& colour);
QColor RgnDialogColour();

// The rectangle a balloon without anchor is centred over: the main window when one is shown,
// else the primary screen.
QRect RgnDialogCentreRect();

// The balloon message dialog: a borderless, slightly transparent window in the colour of its kind,
// with an icon, the text and a row of buttons, shaped as a rounded rectangle that may carry a
// triangular pointer at an anchor control. It can be dragged by any point.
class TfRgnDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfRgnDialog(QWidget* owner = nullptr);

    // Lays out icon, text and buttons for a message of the given kind. Call once, before AlignWindow.
    void BuildContent(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons);

    // Positions the dialog at AEditorControl (or centred when it is null) and chooses the pointer.
    void AlignWindow(QWidget* AEditorControl);

    // Rebuilds the window shape from the current size and pointer and applies it.
    void UpdateRegion();

    TTrianglePosition TrianglePosition() const { return FTrianglePosition; }
    // Adds or removes the pointer: tpTopLeft grows the window by the pointer height and moves the
    // child controls down by as much, tpBottomLeft only grows the window.
    void SetTrianglePosition(TTrianglePosition position);

    void SetCursorOffsets(int xOffset, int yOffset);
    int XCursorOffset() const { return FXCursorOffset; }
    int YCursorOffset() const { return FYCursorOffset; }

    void SetHelpContext(int context) { FHelpContext = context; }
    int HelpContext() const { return FHelpContext; }

    TMsgDlgType DlgType() const { return FDlgType; }
    QLabel* MessageText() const { return FMessageText; }
    const QRegion& Region() const { return FRegion; }
    // The shown buttons, left to right.
    const QList<QPushButton*>& Buttons() const { return FButtons; }

    // Closing the window other than by a button counts as Cancel.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* FMessageText = nullptr;
    QRegion FRegion;
    TTrianglePosition FTrianglePosition = tpNone;
    int FXCursorOffset = 0;
    int FYCursorOffset = 0;
    TMsgDlgType FDlgType = mtCustom;
    int FHelpContext = 0;
    QList<QPushButton*> FButtons;
    QPushButton* FEscapeButton = nullptr;
    bool FDragging = false;
    QPoint FDragOffset;
};
