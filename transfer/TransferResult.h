#pragma once

#include <QString>

#include <utility>

// How a transfer to or from the portal ended: done or not, and what the user is to be told about
// it (why it was not done, or what a finished transfer sent; empty when there is nothing to tell).
// The transfer routines show nothing themselves: the window that ran one tells the user
// (ShowTransferResult).
class [[nodiscard]] TTransferResult {
public:
    // Done, or not done, with nothing to tell (as a stand-in of a transfer answers).
    TTransferResult(bool done = true) : m_done(done) {}
    static TTransferResult Done(QString message) { return TTransferResult(true, std::move(message)); }
    static TTransferResult Failed(QString message) { return TTransferResult(false, std::move(message)); }

    explicit operator bool() const { return m_done; }
    const QString& Message() const { return m_message; }

private:
    TTransferResult(bool done, QString message) : m_done(done), m_message(std::move(message)) {}

    bool m_done;
    QString m_message;
};

// Tells the user the result's message: an error message when the transfer was not done, an
// information message when it was, nothing when there is no message. Returns whether it was done.
bool ShowTransferResult(const TTransferResult& result);
