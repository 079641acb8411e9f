#pragma once

#include "MsgDlgTypes.h"

#include <QList>
#include <QString>

#include <functional>

// The one path every message of the program takes. A test queues the answers the next messages
// get, instead of a dialog being shown, and reads back what was asked; when no answer is queued
// the real dialog is shown.
namespace MessageSeam {

// How a message is shown: the balloon dialog, or the platform's standard error box.
enum class Style { Balloon, ErrorBox };

struct Message {
    Style style = Style::Balloon;
    QString text;
    TMsgDlgType kind = mtCustom;
    TMsgDlgButtons buttons;
    QString anchorName; // object name of the anchor control; empty without anchor
    int xOffset = 0;
    int yOffset = 0;
    QString title;       // the error box's title; empty for balloons
    int result = mrNone; // the answer: the modal result the dialog closed with
};

// Queues modal results (mrYes, mrNo, mrCancel, mrOk, or mrNone for "closed without a button") that
// the next messages return, one each, without showing a dialog.
void setNextAnswers(const QList<int>& results);
void setNextAnswer(int result);
// Answers still queued.
int pendingAnswers();

// The messages shown or answered so far (the most recent 256), oldest first.
const QList<Message>& history();
// Forgets the queued answers and the history.
void reset();

// Takes the next queued answer or, when none is queued, runs showDialog and takes its result;
// records the message with that result and returns it.
int show(Message message, const std::function<int()>& showDialog);

} // namespace MessageSeam
