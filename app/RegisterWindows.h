#pragma once

// Connects the register commands of the main window to the register windows that exist.
void RegisterWindows();
