#pragma once

#include "Readiness.h"
#include "RegisterId.h"

#include <array>
#include <vector>

// What the readiness window counts for a register: a column of the buildings' grid or a row of the
// organization's block, its caption, the cell it shows and the register a double click on it opens.
// The table of registers points each register to its measure (ReadyMeasureOf); the readiness window
// builds its columns and the organization's rows from these lists.
struct TReadyMeasure {
    TRegisterId id;
    const char* caption;
    // A column: the cell of a building (or of the totals row), given the organization's figures and
    // the months of the year that have ended.
    TReadyCell (*buildingCell)(const TBuildReadiness&, const TOrgReadiness&, int elapsedMonths) = nullptr;
    // A row of the organization's block: its cell.
    TReadyCell (*orgCell)(const TOrgReadiness&) = nullptr;
    // A column whose register opens at the building of the cell (a register of the organization
    // keeps no building).
    bool atBuilding = true;
};

// The columns after the address, in the order of TReadyColumn.
const std::array<TReadyMeasure, ReadyColumnCount>& ReadyColumns();
// The rows of the organization's block, in the order of TOrgReadyItem.
const std::vector<TReadyMeasure>& ReadyOrgRows();
// What the readiness window counts for a register; nullptr when it counts nothing for it.
const TReadyMeasure* ReadyMeasureOf(TRegisterId id);
