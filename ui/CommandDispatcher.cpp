/*
 * Turns an error that ended a command into the standard error box, chosen by the error's type.
 * RunCommand catches every exception a command throws and passes it to HandleCommandError, so
 * nothing goes beyond the command.
 */
#include "CommandDispatcher.h"

#include "Errors.h"
#include "StandardErrorBox.h"

#include <QString>

namespace {

// The server's own texts are English: the user first reads, in Russian, what failed.
QString DatabaseErrorText(const QString& message) {
    // Only the first character decides: a message starting with a Cyrillic letter is shown as it
    // is, and any other message gets the Russian lead line above it.
    const bool russian = !message.isEmpty() && message.at(0).script() == QChar::Script_Cyrillic;
    if (russian)
        return message;
    return QStringLiteral("Действие не выполнено: сервер баз данных сообщил об ошибке.\r\n") + message;
}

} // namespace

void HandleCommandError(std::exception_ptr error) {
    // A null pointer means there was no error, so nothing is shown.
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const EDatabaseError& e) {
        ShowErrorBox(DatabaseErrorText(e.message()));
    } catch (const EDomarixError& e) {
        ShowErrorBox(e.message());
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Неизвестная ошибка"));
    }
}

bool RunCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (...) {
        HandleCommandError(std::current_exception());
        return false;
    }
}
