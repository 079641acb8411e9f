#pragma once

#include "Errors.h"
#include "TreeModel.h"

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

// The save loop of a register, over the rows `isRow` accepts, from the first to the last: a row
// that `needsWrite` is written by `write` (all or nothing), then `accept` gives it its new baseline
// and it is repainted.
//  - A row whose record `write` finds gone (ERecordGone) is passed over: the rows after it are still
//    written. Rows found gone leave the grid once the loop has ended, and the loop then raises
//    ERecordGone, after every other row was written.
//  - Any other error of `write` ends the loop: the rows before keep their new baseline, the failing
//    row keeps its stored value and, like the rows after it, its changes.
struct TRowSaving {
    std::function<bool(const TreeNode&)> isRow;
    std::function<bool(const TreeNode&)> needsWrite;
    std::function<void(TreeNode&)> write;
    std::function<void(TreeNode&)> accept;
    TRowWrite statements = TRowWrite::Statements;
};
void SaveTrackedRows(TreeModel& model, const TRowSaving& saving);

// The save loop over the rows holding an R; a row needs writing by default when it is changed.
template <TrackedRecord R>
void SaveRows(
    TreeModel& model, const std::function<void(R&)>& write,
    const std::function<bool(const R&)>& needsWrite = [](const R& r) { return bool(r.AChanged); },
    TRowWrite statements = TRowWrite::Statements) {
    TRowSaving saving;
    saving.isRow = [](const TreeNode& n) { return n.Is<R>(); };
    saving.needsWrite = [&needsWrite](const TreeNode& n) { return needsWrite(n.Rec<R>()); };
    saving.write = [&write](TreeNode& n) { write(n.Rec<R>()); };
    saving.accept = [](TreeNode& n) { n.Rec<R>().Accept(); };
    saving.statements = statements;
    SaveTrackedRows(model, saving);
}
