#pragma once

#include <QString>

// What the register windows list, as the parts of their statements that decide it: the joins that
// drop a row without its partner and the conditions of a reporting year. The windows build their
// statements with them and the readiness window counts with them, so that a count there is the
// number of rows the register shows.
namespace ShownRows {

// Facilities the work plan and its completion list (alias FC): the sections below the root that
// are not hidden. A measure of another facility is not shown.
QString Facilities();

// Service organizations of a building (alias SP) with their card (alias OG).
QString AssignedOrgJoin();

// Fee reduction cases (alias RF) with their group (alias AP), of the year of their registration.
QString FeeCasesJoin();
QString FeeCasesOfYear(int year);

// Purchased resources (alias PR) with their resource (CR) and supplier (OG), in force in a year.
QString PurchasesJoin();
QString PurchasesOfYear(int year);

// Poor-quality work findings (alias BW) of the year of their document.
QString FindingsOfYear(int year);

// Terminated contracts (alias DB) of a building of the address register (alias BL).
QString TerminatedJoin();

} // namespace ShownRows
