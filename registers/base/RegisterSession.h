#pragma once

#include "BuildRec.h"
#include "RegisterId.h"
#include "SessionUser.h"

#include <QString>

#include <functional>

class TDM;

// What a register window shares with the main window: the current organization, building and
// reporting year, which every register reads when it opens and copies back when the user switches,
// the choice of a served building, and the user the window acts for. Every member is optional.
struct TRegisterSession {
    // The main window's current building (empty when none was chosen yet).
    std::function<TBuildRec()> currentBuild;
    // Makes the building the main window's current one.
    std::function<void(const TBuildRec&)> setCurrentBuild;
    // Lets the user choose a building of the current organization's served stock; true on OK.
    std::function<bool(TBuildRec&)> selectBuilding;
    // The INN and the (short) name of the current organization.
    std::function<QString()> orgINN;
    std::function<QString()> orgName;
    // The user the window acts for: the author of what it writes under a user (replies,
    // announcements) and the owner of what it lets him withdraw.
    std::function<TSessionUser()> user;
    // The reporting year last chosen in any register (0: none yet), and its setter.
    std::function<int()> currentYear;
    std::function<void(int)> setCurrentYear;
    // Opens the main window's register at the building (none: the register keeps its own) and
    // year, which become the main window's current ones.
    std::function<void(TRegisterId id, const TBuildRec& build, int year)> openRegister;
    // The connection the register's statements go to; the program's when unset.
    TDM* connection = nullptr;

    TBuildRec CurrentBuild() const { return currentBuild ? currentBuild() : TBuildRec(); }
    QString OrgINN() const { return orgINN ? orgINN() : QString(); }
    QString OrgName() const { return orgName ? orgName() : QString(); }
    TSessionUser User() const { return user ? user() : TSessionUser(); }
    int CurrentYear() const { return currentYear ? currentYear() : 0; }
};
