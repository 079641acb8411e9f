/*
 * Lookups over message kinds and buttons: the colours and icon flag of each kind, a fixed table of
 * button names, captions and results, and the Enter and Escape buttons picked from a button set by
 * fixed priority.
 */
#include "MsgDlgTypes.h"

TMsgDlgLook MsgDlgLook(TMsgDlgType kind) {
    switch (kind) {
    case mtError:
        return {0xFFD7D7, 0x800000, true};
    case mtConfirmation:
        return {0xCCD3E4, 0x000080, true};
    case mtCustom:
        return {0xDCFFD7, 0x008000, false};
    case mtWarning:
    case mtInformation:
        break;
    }
    // Warning and information share this fallback look, as would any value outside the enum.
    return {0xFFFFCC, 0xFFFF00, true};
}

const TMsgDlgButtonInfo (&MsgDlgButtonTable())[12] {
    static const TMsgDlgButtonInfo table[12] = {
        {mbYes, "Yes", "Да", mrYes},
        {mbNo, "No", "Нет", mrNo},
        {mbOK, "OK", "OK", mrOk},
        {mbCancel, "Cancel", "Отмена", mrCancel},
        {mbAbort, "Abort", "Прервать", mrAbort},
        {mbRetry, "Retry", "Повторить", mrRetry},
        {mbIgnore, "Ignore", "Пропустить", mrIgnore},
        {mbAll, "All", "Все", mrAll},
        {mbNoToAll, "NoToAll", "Нет для всех", mrNoToAll},
        {mbYesToAll, "YesToAll", "Да для всех", mrYesToAll},
        {mbHelp, "Help", "Справка", mrNone},
        {mbClose, "Close", "Закрыть", mrNone},
    };
    return table;
}

const TMsgDlgButtonInfo& MsgDlgButtonInfo(TMsgDlgBtn button) {
    for (const TMsgDlgButtonInfo& info : MsgDlgButtonTable())
        if (info.button == button)
            return info;
    // A value not found in the table, such as several flags combined, falls back to entry 2, the
    // OK button.
    return MsgDlgButtonTable()[2];
}

int MsgDlgEnterButton(TMsgDlgButtons buttons) {
    // The first match in this order wins. For Yes|No|Cancel, OK is absent, so Enter gives Yes;
    // MsgDlgEscapeButton gives Cancel for the same set.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (buttons.testFlag(b))
            return b;
    return 0;
}

int MsgDlgEscapeButton(TMsgDlgButtons buttons) {
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
        if (buttons.testFlag(b))
            return b;
    return 0;
}
