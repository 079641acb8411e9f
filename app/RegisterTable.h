#pragma once

#include "RegisterId.h"

#include <functional>
#include <vector>

class TMDIChildForm;
struct QMetaObject;
struct TReadyMeasure;

// The menu of the main window a register command is in.
enum class TRegisterMenu { Organization, Stock, StockEnd, Extra, Tools };

// A register of the program: its command, where the command stands, how its window is made and
// what the readiness window counts for it. The main window builds its register commands and menus
// from the table, the readiness window opens registers by their id, and tests loop over it: a
// register's tag is written nowhere else.
struct TRegisterEntry {
    TRegisterId id;
    const char* command; // the object name of its action
    const char* caption;
    const char* hint;
    TRegisterMenu menu;          // in the order of the table within its menu
    bool enabledAtStart = false; // enabled before an organization is current
    const QMetaObject* cls = nullptr;
    std::function<TMDIChildForm*()> factory;
    // The readiness window's column or organization row for the register (ReadyMeasures.h), none
    // when it counts nothing for it.
    const TReadyMeasure* ready = nullptr;
};

// Every register with a window, in the order of the menus.
const std::vector<TRegisterEntry>& RegisterTable();

// Connects the register commands of the main window to the windows of the table.
void RegisterWindows();
