#pragma once

#include <QFlags>

// Kinds, buttons and results of the program's message dialogs.

// The kind of a message: chooses the balloon's colours and icon.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The standard message buttons. A dialog shows the buttons of its set in the order of this enum.
enum TMsgDlgBtn {
    mbYes = 0x0001,
    mbNo = 0x0002,
    mbOK = 0x0004,
    mbCancel = 0x0008,
    mbAbort = 0x0010,
    mbRetry = 0x0020,
    mbIgnore = 0x0040,
    mbAll = 0x0080,
    mbNoToAll = 0x0100,
    mbYesToAll = 0x0200,
    mbHelp = 0x0400,
    mbClose = 0x0800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Modal results: how a dialog was closed. mrNone also stands for "closed without a button".
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// How a kind looks: background and frame colour, and the system icon it shows (if any).
struct TMsgDlgLook {
    unsigned background; // 0xRRGGBB
    unsigned frame;      // 0xRRGGBB
    bool hasIcon;
};
TMsgDlgLook MsgDlgLook(TMsgDlgType kind);

// A button's caption, object name and the modal result it closes the dialog with (mrNone: it does
// not close the dialog).
struct TMsgDlgButtonInfo {
    TMsgDlgBtn button;
    const char* name;
    const char* caption; // UTF-8
    TModalResult result;
};
// The twelve buttons in the order a dialog shows them.
const TMsgDlgButtonInfo (&MsgDlgButtonTable())[12];
const TMsgDlgButtonInfo& MsgDlgButtonInfo(TMsgDlgBtn button);

// The button that Enter presses: OK if shown, else Yes, else Retry. The button that Esc presses:
// Cancel if shown, else No, else OK. Both return 0 when the set holds none of them.
int MsgDlgEnterButton(TMsgDlgButtons buttons);
int MsgDlgEscapeButton(TMsgDlgButtons buttons);
