#pragma once

#include "Errors.h"
#include "SqlTransaction.h"
#include "TreeModel.h"

#include <QScopeGuard>

#include <concepts>
#include <functional>
#include <vector>

// Change tracking of the rows of a register. A tracked record keeps its values as loaded or last
// saved beside the current ones (its AOld… fields) and flags a changed row (AChanged):
//   Accept()  — the current values become the baseline, AChanged is cleared;
//   Revert()  — the baseline values come back, AChanged is cleared.
template <class R>
concept TrackedRecord = requires(R r) {
    { r.AChanged } -> std::convertible_to<bool>;
    r.Accept();
    r.Revert();
};

// Whether some row holding an R is changed.
template <TrackedRecord R> bool AnyRowChanged(const TreeModel& model) {
    for (TreeNode* n = model.GetFirst(); n; n = model.GetNext(n)) {
        if (n->Is<R>() && n->Rec<R>().AChanged)
            return true;
    }
    return false;
}

// Applies Accept or Revert to every row holding an R, in tree order, and repaints the grid.
template <TrackedRecord R> void AcceptRows(TreeModel& model) {
    model.ForEach([](TreeNode& n) {
        if (n.Is<R>())
            n.Rec<R>().Accept();
    });
    model.InvalidateAll();
}

template <TrackedRecord R> void RevertRows(TreeModel& model) {
    model.ForEach([](TreeNode& n) {
        if (n.Is<R>())
            n.Rec<R>().Revert();
    });
    model.InvalidateAll();
}

// How many statements a row's write sends: one statement is atomic by itself; several run in one
// transaction per row.
enum class TRowWrite { OneStatement, Statements };

// The save loop of a register: for every row holding an R, from the first to the last, a row that
// needs writing (by default a changed one) is written by `write` (all or nothing), then the row
// accepts its values and is repainted.
//  - A row whose record `write` finds gone (ERecordGone) is passed over: the rows after it are still
//    written. Rows found gone leave the grid once the loop has ended, and the loop then raises
//    ERecordGone, after every other row was written.
//  - Any other error of `write` ends the loop: the rows before keep their new baseline, the failing
//    row keeps its stored value and, like the rows after it, its changes.
template <TrackedRecord R>
void SaveRows(
    TreeModel& model, const std::function<void(R&)>& write,
    const std::function<bool(const R&)>& needsWrite = [](const R& r) { return bool(r.AChanged); },
    TRowWrite statements = TRowWrite::Statements) {
    std::vector<TreeNode*> gone;
    // Not while walking the rows; the rows below a row go with it, so the last found go first.
    const auto dropGone = qScopeGuard([&model, &gone] {
        for (auto it = gone.rbegin(); it != gone.rend(); ++it)
            model.DeleteNode(*it);
    });
    for (TreeNode* n = model.GetFirst(); n; n = model.GetNext(n)) {
        if (!n->Is<R>())
            continue;
        R& rec = n->Rec<R>();
        if (needsWrite(rec)) {
            try {
                if (statements == TRowWrite::OneStatement) {
                    write(rec);
                } else {
                    TSqlTransaction transaction;
                    write(rec);
                    transaction.Commit();
                }
            } catch (const ERecordGone&) {
                gone.push_back(n);
                continue;
            }
        }
        rec.Accept();
        model.InvalidateNode(n);
    }
    if (!gone.empty())
        throw ERecordGone();
}
