#pragma once

#include "BulkFillDlg.h"
#include "StoredRows.h"

// How the building registers keep their rows, for the commands that fill many buildings at once.
namespace BuildingRows {

// "Планы мероприятий": Plan_works, per organization, building and year, keyed by the measure; the
// planned periodicity and volume.
const TStoredRows& WorkPlan();
// "Размер платы (тарифы)": Rates, per organization and building, keyed by the facility; the tariff.
const TStoredRows& Tariffs();
// "Обслуживающие организации": Serv_PD, per building, keyed by the function; the organization.
const TStoredRows& ServiceOrgs();

// "Перенести из прошлого года" of the work plan into `year`, with the buildings `checked` checked.
TBulkFillDlg::TSetup CarryForwardSetup(const QString& orgInn, int year, const QStringList& checked);

} // namespace BuildingRows
