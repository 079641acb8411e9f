#pragma once

#include "BuildRec.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// How complete the disclosure of a building or of the organization is, for one reporting year:
// what the portal would publish and what it lacks. Every figure is read for the whole served stock
// at once, one grouped statement per register (never one per building).

enum class TReadyState {
    Empty,    // nothing disclosed
    Partly,   // some of it
    Complete, // all of it
    NotDue,   // nothing is due yet (no month of the year has passed)
};

// `done` of `total` things disclosed.
struct TReadyCount {
    int done = 0;
    int total = 0;
    TReadyState State() const;
    TReadyCount& operator+=(const TReadyCount& other) {
        done += other.done;
        total += other.total;
        return *this;
    }
};

// What one building has disclosed for the year (or, summed, the whole stock: the totals row).
struct TBuildReadiness {
    TBuildRec build;
    TReadyCount passport; // filled editable fields of the passport
    // Which of them are filled ('1'), in the order of `passportFields`, the captions of those fields
    // (shared by every building of a load).
    QString passportFilled;
    std::shared_ptr<const QStringList> passportFields;
    TReadyCount orgs;         // functions with a service organization
    TReadyCount tariffs;      // leaf services with a tariff
    int plannedWorks = 0;     // works in the plan of the year
    double plannedVolume = 0; // their planned volume (works "as needed" left out)
    TReadyCount months;       // months with completed works, of the months elapsed
    double completedVolume = 0;
    TReadyCount docs; // document groups with a document of the year
    int feeCases = 0; // fee reductions of the year
    bool isTotal = false;
};

// What the organization itself has disclosed for the year.
struct TOrgReadiness {
    TReadyCount card; // filled fields of the organization's card
    QStringList cardEmpty;
    TReadyCount docs; // organization document groups with a document of the year
    int photos = 0;
    int purchases = 0; // purchased resources of the year
    int findings = 0;  // poor-quality work findings of the year
    bool findingsNote = false;
    bool feeNote = false; // yearly notes of fee reductions and terminated contracts
    bool delNote = false;
    int delBuilds = 0; // buildings whose contracts ended in the year
};

struct TReadiness {
    TOrgReadiness org;
    std::vector<TBuildReadiness> builds;
};

// Reads the disclosure of the organization and of every building it serves for the year; `today`
// tells how many months of the year have passed.
TReadiness LoadReadiness(const QString& orgINN, int year, const QDate& today);

// The months of `year` that have ended by `today`: 12 for a past year, none for a future one.
int ElapsedMonths(int year, const QDate& today);

// The totals row: the buildings' figures summed.
TBuildReadiness ReadinessTotals(const std::vector<TBuildReadiness>& builds);

// The columns of the readiness grid after the address, and what each cell shows (each column's
// caption, cell and register are in ReadyMeasures.h).
enum class TReadyColumn { Passport, Orgs, Tariffs, Plan, Completion, Docs, Fees, DelBuilds };
inline constexpr int ReadyColumnCount = 8;

struct TReadyCell {
    QString text;
    TReadyState state = TReadyState::Empty;
    double rank = 0; // what the column sorts by: the share disclosed
    QString hint;    // what is missing, in words
};
TReadyCell ReadinessCell(const TBuildReadiness& b, const TOrgReadiness& org, int elapsedMonths,
                         TReadyColumn column);
// Whether a cell lacks nothing: complete, or nothing due yet.
inline bool IsDisclosed(TReadyState state) {
    return state == TReadyState::Complete || state == TReadyState::NotDue;
}
// The cells of a row, in column order.
using TReadyCells = std::array<TReadyCell, ReadyColumnCount>;
TReadyCells ReadinessCells(const TBuildReadiness& b, const TOrgReadiness& org, int elapsedMonths);

// The rows of the organization's own block: what, its caption and its cell (ReadyMeasures.h).
enum class TOrgReadyItem { Card, Docs, Photos, Purchases, Findings };
struct TOrgReadyRow {
    TOrgReadyItem item;
    QString caption;
    TReadyCell cell;
};
std::vector<TOrgReadyRow> OrgReadinessRows(const TOrgReadiness& org);
