#include "RowTracking.h"

#include "SqlTransaction.h"

#include <QScopeGuard>

// Walks the rows in tree order. It writes each one that needs it, in a transaction of its own
// unless one statement suffices, then accepts it. Rows whose record is gone are deleted only after
// the walk.
void SaveTrackedRows(TreeModel& model, const TRowSaving& saving) {
    std::vector<TreeNode*> gone;
    // Not while walking the rows; the rows below a row go with it, so the last found go first.
    const auto dropGone = qScopeGuard([&model, &gone] {
        for (auto it = gone.rbegin(); it != gone.rend(); ++it)
            model.DeleteNode(*it);
    });
    for (TreeNode* n = model.GetFirst(); n; n = model.GetNext(n)) {
        if (!saving.isRow(*n))
            continue;
        if (saving.needsWrite(*n)) {
            try {
                if (saving.statements == TRowWrite::OneStatement) {
                    saving.write(*n);
                } else {
                    TSqlTransaction transaction;
                    saving.write(*n);
                    transaction.Commit();
                }
            } catch (const ERecordGone&) {
                gone.push_back(n);
                continue;
            }
        }
        saving.accept(*n);
        model.InvalidateNode(n);
    }
    // While this exception leaves, the guard removes the gone rows. It also removes them when
    // another error ends the loop early.
    if (!gone.empty())
        throw ERecordGone();
}
