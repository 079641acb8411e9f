#pragma once

#include "BuildRec.h"
#include "StoredRows.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// Filling many buildings of the served stock at once, for any register told by a TStoredRows:
//  - carrying forward: the rows of the year before become the year's rows where the year has no row
//    with that key (nothing of the year is overwritten);
//  - applying: given rows (those of the building a window shows) become the rows of other buildings.
// A plan is made first (the preview: per building and row the value stored and the value to be
// written, rows with the same value marked), then run building by building, each building all or
// nothing, and can be taken back while it is kept: a row is written back only where it still holds
// what the run wrote.
//
// A plan works for the organization and year it was made for (those of the window that made it).

enum class TBulkMode { Apply, CarryForward };

// What a building came to.
enum class TBulkState {
    Pending,    // to be written
    Skipped,    // nothing to write (see skipReason)
    Done,       // written
    Unchanged,  // every row already held its value
    Refused,    // the server refused the write: the building keeps what it had (see reason)
    Cancelled,  // not run: the run was stopped before it
    Undone,     // written back
    UndoPartly, // written back where nothing changed since; the rows changed since are kept
    UndoRefused // the server refused writing back (see reason)
};

// One row of a building in a plan.
struct TBulkChange {
    qint32 key = 0;
    QString caption;
    bool existed = false; // a row was stored before the run
    QStringList oldValues, oldNames;
    QStringList newValues, newNames;
    bool unchanged = false;    // the row already holds the new values: it is left alone
    bool changedSince = false; // undo found another value than the run wrote: it was kept
    QStringList currentValues; // that value
};

struct TBulkBuilding {
    TBuildRec build;
    std::vector<TBulkChange> rows;
    TBulkState state = TBulkState::Pending;
    QString skipReason; // why the preview writes nothing
    QString reason;     // the server's message when it refused
    int Writes() const; // rows to be written
};

struct TBulkPlan {
    const TStoredRows* rows = nullptr;
    TBulkMode mode = TBulkMode::Apply;
    QString orgInn;
    int year = 0;
    std::vector<TBulkBuilding> builds;
    bool ran = false;
    bool undone = false;
};

// Progress of a run or an undo: called before each building (index of those to do, their number);
// false stops the work there: the building is not started.
using TBulkProgress = std::function<bool(int index, int count)>;

namespace BulkFill {

// The applying plan: each target gets the non-empty rows of `source`; one statement reads what the
// targets store.
TBulkPlan PlanApply(const TStoredRows& rows, const QString& orgInn, int year,
                    const std::vector<TStoredRow>& source, const std::vector<TBuildRec>& targets);
// The carrying plan for `year`: one statement reads both years of every target. A building that
// would get nothing is skipped: "нет данных прошлого года" or "всё уже есть".
TBulkPlan PlanCarryForward(const TStoredRows& rows, const QString& orgInn, int year,
                           const std::vector<TBuildRec>& targets);

// Writes the pending buildings in order, one statement each (several, in one transaction, when one
// would be too long for the server). A refused building keeps what it had and the run goes on.
void Run(TBulkPlan& plan, const TBulkProgress& progress = {});
// Whether the plan has written something that can be taken back.
bool CanUndo(const TBulkPlan& plan);
// Writes back the old values of the buildings done, in one transaction each: a row is written back
// only where it still holds what the run wrote (read under lock), otherwise it is kept and marked.
void Undo(TBulkPlan& plan, const TBulkProgress& progress = {});

// The buildings of the list that store a value of the register (in the year, for a yearly one).
QSet<QString> BuildingsWithValues(const TStoredRows& rows, const QString& orgInn, int year);

// The words of a state, and of a building's result (with the number of rows, the reason).
QString StateText(TBulkState state);
QString ResultText(const TBulkBuilding& b, TBulkMode mode);

} // namespace BulkFill
