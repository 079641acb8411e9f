#pragma once

#include "MsgDlgTypes.h"
#include "RgnDialog.h"

#include <QString>
#include <QVariantList>

class QWidget;

// The program's messages and questions. Each shows the balloon dialog modally, pointing at the
// anchor control when one is given: the tip is xOffset pixels right of the anchor's left edge and
// yOffset pixels from its top edge (balloon above) or bottom edge (balloon below). After the dialog
// closes, the anchor gets the focus when it can take it.

// Builds the dialog for a message, laid out and aligned at the anchor, not yet shown.
TfRgnDialog* CreateRgnDialog(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int yOffset,
                             int xOffset, QWidget* anchor);

// The common body of the wrappers: shows the message (through MessageSeam) and returns the modal
// result it was closed with.
int ShowRgnDialog(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int yOffset, int xOffset,
                  QWidget* anchor, int helpContext = 0);

// Information, OK button.
void MsgInfo(const QString& text, QWidget* anchor = nullptr, int xOffset = 12, int yOffset = -10);
// Error, OK button.
void MsgError(const QString& text, QWidget* anchor = nullptr, int xOffset = 12, int yOffset = -10);
// As MsgError, then ends the current command silently by throwing EAbort.
[[noreturn]] void MsgErrorAbort(const QString& text, QWidget* anchor = nullptr, int xOffset = 12,
                                int yOffset = -10);
// Yes/No question: true exactly when Yes was pressed.
bool MsgConfirm(const QString& text, QWidget* anchor = nullptr, int xOffset = 12, int yOffset = -10);
// Yes/No/Cancel question: mrYes, mrNo or mrCancel (closing the dialog otherwise counts as Cancel).
TModalResult MsgYesNoCancel(const QString& text, QWidget* anchor = nullptr, int xOffset = 12,
                            int yOffset = -10);

// The same after formatting the text with Format(format, args).
void MsgInfoFmt(const QString& format, const QVariantList& args, QWidget* anchor = nullptr, int xOffset = 12,
                int yOffset = -10);
void MsgErrorFmt(const QString& format, const QVariantList& args, QWidget* anchor = nullptr, int xOffset = 12,
                 int yOffset = -10);
[[noreturn]] void MsgErrorAbortFmt(const QString& format, const QVariantList& args, QWidget* anchor = nullptr,
                                   int xOffset = 12, int yOffset = -10);
bool MsgConfirmFmt(const QString& format, const QVariantList& args, QWidget* anchor = nullptr,
                   int xOffset = 12, int yOffset = -10);
TModalResult MsgYesNoCancelFmt(const QString& format, const QVariantList& args, QWidget* anchor = nullptr,
                               int xOffset = 12, int yOffset = -10);
