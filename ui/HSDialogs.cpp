/*
 * Shows the program's balloon message dialogs and hands back how the user closed them.
 * CreateRgnDialog builds and positions one dialog. ShowRgnDialog sets the colour for the message
 * kind and packs the message into a MessageSeam::Message. It then hands MessageSeam::show a
 * function that builds, runs and deletes the real dialog, and afterwards gives the focus back to
 * the anchor. The Msg wrappers only choose the kind and the buttons, and the Fmt variants format
 * the text first.
 */
#include "HSDialogs.h"

#include "Errors.h"
#include "Format.h"
#include "MessageSeam.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

TfRgnDialog* CreateRgnDialog(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int yOffset,
                             int xOffset, QWidget* anchor) {
    // The dialog is owned by the anchor's top-level window, else by the active window, which Qt
    // gives as null when no window of the application is active.
    QWidget* owner = anchor ? anchor->window() : QApplication::activeWindow();
    auto* dialog = new TfRgnDialog(owner);
    dialog->BuildContent(text, kind, buttons);
    dialog->SetCursorOffsets(xOffset, yOffset);
    dialog->AlignWindow(anchor);
    return dialog;
}

int ShowRgnDialog(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int yOffset, int xOffset,
                  QWidget* anchor, int helpContext) {
    // The colour comes from the look of this message kind and is set before any dialog is built.
    SetRgnDialogColour(QColor::fromRgb(MsgDlgLook(kind).background));

    MessageSeam::Message message;
    message.text = text;
    message.kind = kind;
    message.buttons = buttons;
    // Only the anchor's object name goes into the message, not the widget; it is empty when there
    // is no anchor.
    message.anchorName = anchor ? anchor->objectName() : QString();
    message.xOffset = xOffset;
    message.yOffset = yOffset;
    const QPointer<QWidget> focusTarget = anchor; // the anchor may go while the dialog runs
    // The result is whatever MessageSeam::show returns; the function passed to it is what shows
    // the real dialog and returns its modal result.
    const int result = MessageSeam::show(message, [&] {
        // the owner window may go while the dialog runs, taking the dialog with it
        QPointer<TfRgnDialog> dialog = CreateRgnDialog(text, kind, buttons, yOffset, xOffset, anchor);
        dialog->SetHelpContext(helpContext);
        const int modalResult = dialog->exec();
        // data() is null when the owner already deleted the dialog during exec, and deleting null
        // does nothing, so it is never deleted twice.
        delete dialog.data();
        return modalResult;
    });

    // Focus goes back only when the anchor still exists, is visible and enabled, and accepts
    // focus; otherwise it stays where the dialog left it.
    if (focusTarget && focusTarget->isVisible() && focusTarget->isEnabled() &&
        focusTarget->focusPolicy() != Qt::NoFocus)
        focusTarget->setFocus(Qt::OtherFocusReason);
    return result;
}

void MsgInfo(const QString& text, QWidget* anchor, int xOffset, int yOffset) {
    ShowRgnDialog(text, mtCustom, mbOK, yOffset, xOffset, anchor);
}

void MsgError(const QString& text, QWidget* anchor, int xOffset, int yOffset) {
    ShowRgnDialog(text, mtError, mbOK, yOffset, xOffset, anchor);
}

void MsgErrorAbort(const QString& text, QWidget* anchor, int xOffset, int yOffset) {
    MsgError(text, anchor, xOffset, yOffset);
    // The exception is thrown only after the user has closed the error dialog.
    throw EAbort();
}

bool MsgConfirm(const QString& text, QWidget* anchor, int xOffset, int yOffset) {
    // Any result other than mrYes, including closing the dialog, gives false.
    return ShowRgnDialog(text, mtConfirmation, mbYes | mbNo, yOffset, xOffset, anchor) == mrYes;
}

TModalResult MsgYesNoCancel(const QString& text, QWidget* anchor, int xOffset, int yOffset) {
    const int result = ShowRgnDialog(text, mtConfirmation, mbYes | mbNo | mbCancel, yOffset, xOffset, anchor);
    // Only mrYes and mrNo pass through; any other result, such as 0 from closing, becomes
    // mrCancel.
    return result == mrYes || result == mrNo ? TModalResult(result) : mrCancel;
}

void MsgInfoFmt(const QString& format, const QVariantList& args, QWidget* anchor, int xOffset, int yOffset) {
    // Each Fmt variant formats the text first and then calls the plain wrapper with the same
    // anchor and offsets.
    MsgInfo(Format(format, args), anchor, xOffset, yOffset);
}

void MsgErrorFmt(const QString& format, const QVariantList& args, QWidget* anchor, int xOffset, int yOffset) {
    MsgError(Format(format, args), anchor, xOffset, yOffset);
}

void MsgErrorAbortFmt(const QString& format, const QVariantList& args, QWidget* anchor, int xOffset,
                      int yOffset) {
    MsgErrorAbort(Format(format, args), anchor, xOffset, yOffset);
}

bool MsgConfirmFmt(const QString& format, const QVariantList& args, QWidget* anchor, int xOffset,
                   int yOffset) {
    return MsgConfirm(Format(format, args), anchor, xOffset, yOffset);
}

TModalResult MsgYesNoCancelFmt(const QString& format, const QVariantList& args, QWidget* anchor, int xOffset,
                               int yOffset) {
    return MsgYesNoCancel(Format(format, args), anchor, xOffset, yOffset);
}
