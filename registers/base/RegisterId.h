#pragma once

// The registers of the program. The value is the tag of the register's command in the main window;
// 0 is the organization's card, which is edited in a dialog, not a window.
enum class TRegisterId : int {
    OrgCard = 0,
    Passport = 1,
    ServiceOrgs = 2,
    Tariffs = 3,
    WorkPlan = 4,
    WorkCompletion = 5,
    BuildingDocs = 6,
    OrgDocs = 7,
    FeeReductions = 8,
    Announcements = 9,
    TerminatedContracts = 10,
    Findings = 11,
    Requests = 12,
    Purchases = 13,
    Gallery = 14,
    Import = 15,
    MeterReadings = 16,
    Readiness = 17,
};
