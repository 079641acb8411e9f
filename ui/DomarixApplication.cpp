/*
 * Wraps every event delivery in a catch-all that reports the error through HandleCommandError.
 */
#include "DomarixApplication.h"

#include "CommandDispatcher.h"

DomarixApplication::DomarixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DomarixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCommandError(std::current_exception());
        // After the report the event counts as handled, and the event loop goes on.
        return true;
    }
}
