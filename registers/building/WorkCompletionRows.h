#pragma once

#include "RowsModel.h"
#include "WorkCompletionDesc.h"

#include <memory>

// The completed works of one contractor in a building and year (WorkCompletionDesc), without a
// window: the facilities are read with the load, the measures of a facility when it is first
// expanded; cells show and take the values of the month chosen.
class TWorkCompletionRows : public TRowsModelOf<TFactWorkRec> {
public:
    explicit TWorkCompletionRows(TDM& connection, QObject* parent = nullptr);
    ~TWorkCompletionRows() override;

    // The month the cells show and take, 1 to 12; nothing is read again.
    int Month() const { return m_view->month; }
    void SetMonth(int month) { m_view->month = month; }
    // The contractor whose works the next load reads (empty: the organization itself).
    const QString& Contractor() const { return m_view->contractor; }
    void SetContractor(const QString& inn) { m_view->contractor = inn; }

private:
    struct TState;
    TWorkCompletionRows(std::unique_ptr<TState> state, TDM& connection, QObject* parent);
    static std::unique_ptr<TState> NewState();
    void LoadMeasures(TreeNode& facility);

    std::unique_ptr<TState> m_state;
    WorkCompletionDesc::TView* m_view;
};
