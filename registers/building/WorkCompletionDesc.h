#pragma once

#include "FactWorkRec.h"
#include "RegisterDesc.h"

// "Выполнение плана мероприятий": the catalogue of facilities with the measures of each and what one
// contractor did for them month by month in a building and year. A row shows and takes the values
// of one month; a facility totals the costs of everything below it, and the planned and completed
// volumes of the year sit beside the months.
namespace WorkCompletionDesc {

constexpr int ColVolume1 = 2;
constexpr int ColVolume2 = 4;
constexpr int ColCosts = 5;
constexpr int ColPrice = 6;
constexpr int ColPlanned = 7;
constexpr int ColDone = 8;
constexpr int ColLeft = 9;

// What the rows show within their building and year: the month of the tabs (1 to 12) and the
// contractor whose works they are (empty: the organization itself).
struct TView {
    int month = 1;
    QString contractor;
};

// The contractor of the view for the organization of the scope.
inline QString ContractorOf(const TView& view, const TRowsScope& scope) {
    return view.contractor.isEmpty() ? scope.orgInn : view.contractor;
}

// The rows of a view; the description reads the view whenever a cell shows or takes a value and
// whenever rows are read or written, so the view outlives it.
TRegisterDesc<TFactWorkRec> Describe(const TView& view);

// Whether a cell is edited: costs of every measure, a volume of a measure that keeps it.
bool CellEditable(const TreeNode& row, int column);

// Every visible facility with the cost totals of one contractor for the twelve months, and the
// planned and completed volumes of the year.
QString FacilitiesQuery(int year, const QString& orgInn, const QString& guid, const QString& pdInn);
// The measures of one facility with what the contractor did month by month.
QString MeasuresQuery(int year, const QString& orgInn, const QString& guid, const QString& pdInn,
                      int facilityId);
// A measure of `facility` from the current row of MeasuresQuery.
TFactWorkRec ReadMeasure(const QSqlQuery& q, const TFactWorkRec& facility);

} // namespace WorkCompletionDesc
