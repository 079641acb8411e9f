/*
 * Keeps two process-wide lists, each a function-local static created on first use: a queue of
 * answers that show takes from the front, and a history of messages with the answer each got.
 * reset empties both.
 */
#include "MessageSeam.h"

namespace MessageSeam {

namespace {

constexpr qsizetype HistoryLimit = 256;

QList<int>& answers() {
    static QList<int> queue;
    return queue;
}

QList<Message>& messages() {
    static QList<Message> list;
    return list;
}

} // namespace

void setNextAnswers(const QList<int>& results) {
    answers().append(results);
}

void setNextAnswer(int result) {
    answers().append(result);
}

int pendingAnswers() {
    return int(answers().size());
}

const QList<Message>& history() {
    return messages();
}

void reset() {
    answers().clear();
    messages().clear();
}

int show(Message message, const std::function<int()>& showDialog) {
    // A queued answer wins, so showDialog never runs while one is pending.
    message.result = answers().isEmpty() ? showDialog() : answers().takeFirst();
    // Once the history holds 256 entries, the oldest is dropped before each new one is added.
    if (messages().size() >= HistoryLimit)
        messages().removeFirst();
    messages().append(message);
    return message.result;
}

} // namespace MessageSeam
