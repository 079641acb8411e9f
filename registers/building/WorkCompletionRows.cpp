/*
 * Builds the completion rows from a heap state holding the view and the description made for it,
 * so the references the description keeps to the view stay valid as long as the model. The
 * facilities come with the load. The measures of a facility are read the first time its children
 * are initialized, for the contractor the view names at that moment.
 */
#include "WorkCompletionRows.h"

// The view and the description made for it live as long as the model.
struct TWorkCompletionRows::TState {
    WorkCompletionDesc::TView view;
    TRegisterDesc<TFactWorkRec> desc;
};

std::unique_ptr<TWorkCompletionRows::TState> TWorkCompletionRows::NewState() {
    auto state = std::make_unique<TState>();
    // Describe keeps reading this view, so it must be the view inside the heap state and not a
    // temporary.
    state->desc = WorkCompletionDesc::Describe(state->view);
    return state;
}

TWorkCompletionRows::TWorkCompletionRows(TDM& connection, QObject* parent)
    : TWorkCompletionRows(NewState(), connection, parent) {}

TWorkCompletionRows::TWorkCompletionRows(std::unique_ptr<TState> state, TDM& connection, QObject* parent)
    : TRowsModelOf<TFactWorkRec>(state->desc, connection, parent), m_state(std::move(state)),
      m_view(&m_state->view) {
    OnInitChildren = [this](TreeNode& n) {
        // Only a facility without children is loaded, so initializing it again does not add its
        // measures twice.
        if (n.ChildCount() == 0)
            LoadMeasures(n);
    };
}

TWorkCompletionRows::~TWorkCompletionRows() = default;

void TWorkCompletionRows::LoadMeasures(TreeNode& facility) {
    const TFactWorkRec fac = facility.Rec<TFactWorkRec>();
    // The contractor is taken from the view when the facility is expanded, so SetContractor
    // affects facilities expanded after the call.
    QSqlQuery q = Query(WorkCompletionDesc::MeasuresQuery(m_scope.year, m_scope.orgInn, m_scope.guid,
                                                          WorkCompletionDesc::ContractorOf(*m_view, m_scope),
                                                          fac.AFacID));
    while (q.next())
        AddRow(&facility, WorkCompletionDesc::ReadMeasure(q, fac));
}
