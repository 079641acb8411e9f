#pragma once

#include <exception>
#include <functional>

// The boundary around every command: errors end the command, not the program.

// Reports an error that ended a command: EAbort ends it quietly (the user has been told already);
// any other error is shown in the standard error box.
void HandleCommandError(std::exception_ptr error);

// Runs a command. Returns true when it completed, false when an error ended it (see
// HandleCommandError).
bool RunCommand(const std::function<void()>& command);
