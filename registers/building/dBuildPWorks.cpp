/*
 * Registers the work-plan window from WorkPlanDesc. It adds a command that copies each measure's
 * recommended periodicity into its planned one, and a command that carries last year's plan into
 * chosen buildings through the bulk-fill dialog, refreshing when the shown building was written.
 */
#include "dBuildPWorks.h"

#include "BuildSelection.h"
#include "BuildingRows.h"
#include "BulkFillDlg.h"
#include "CommandRules.h"
#include "VSTEditors.h"
#include "VSTree.h"
#include "WorkPlanDesc.h"

#include <QAction>
#include <QMenu>

TdBuildPWorksForm::TdBuildPWorksForm(TRegisterSession session, QWidget* parent)
    : TRegisterWindow(
          std::move(session), WorkPlanDesc::Desc(),
          {SaveCommand(), CancelCommand(), Separator(),
           ActionsMenu({{"actSetOptPP", QStringLiteral("Установить рекомендуемую периодичность"),
                         QStringLiteral("Установить рекомендуемую периодичность"), QStyle::SP_ArrowForward},
                        {"actCarryForward", QStringLiteral("Перенести из прошлого года"),
                         QStringLiteral("Перенести план прошлого года в этот год"), QStyle::SP_ArrowRight}}),
           Separator(), CloseCommand()},
          parent) {
    // The focused cell of the selected row keeps the default colour.
    TreeModel* model = Rows();
    // Wraps the rows' existing colour handler; an invalid QColor leaves the focused cell of the
    // selected row in the default colour.
    model->OnGetTextColor = [this, colour = model->OnGetTextColor](const TreeNode& n, int column) {
        if (VST1()->IsSelected(&n) && VST1()->FocusedNode() == &n && VST1()->FocusedColumn() == column)
            return QColor();
        return colour(n, column);
    };

    QAction* setOptPP = Action("actSetOptPP");
    BindCommand(
        setOptPP, [this] { actSetOptPPExecute(); }, [this] { return Rows()->RootNodeCount() > 0; });
    BindCommand(
        Action("actCarryForward"), [this] { actCarryForwardExecute(); },
        [this] { return HasBuilding() && FCurrYear > 0; });
    FPmPlanWorks = new QMenu(this);
    FPmPlanWorks->setObjectName(QStringLiteral("pmPlanWorks"));
    FPmPlanWorks->addAction(setOptPP);
    VST1()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VST1(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Rule evaluation makes the menu item's enabled state current before the popup.
        CommandRules::instance().evaluate();
        FPmPlanWorks->popup(VST1()->viewport()->mapToGlobal(pos));
    });

    Start();
}

bool TdBuildPWorksForm::IsCellEditable(const TreeNode& node, int column) {
    return CellEditable(WorkPlanDesc::Desc(), node, column);
}

void TdBuildPWorksForm::actSetOptPPExecute() {
    // Commits any open edit before the loop rewrites the rows.
    EndCellEdit(VST1());
    auto& rows = RowsOf<TPlanWorkRec>();
    TreeUpdate update(rows);
    rows.ForEach([&rows](TreeNode& n) {
        if (n.Rec<TPlanWorkRec>().IsMeasure())
            rows.EditRow(n, [](TPlanWorkRec& r) { r.APP = r.APPOpt; });
    });
}

void TdBuildPWorksForm::actCarryForwardExecute() {
    // Unsaved edits must be settled first, or the carried rows would mix with them.
    if (!CheckSaved())
        return;
    QStringList checked = BuildSelection::Get(OrgINN());
    // With no buildings chosen in the readiness window, only the shown building is filled.
    if (checked.isEmpty())
        checked = {FCurrBuild.AHOUSEGUID};
    // The building and year are captured now so the callback can tell whether the window moved on
    // while the dialog ran.
    const QString shown = FCurrBuild.AHOUSEGUID;
    const int year = FCurrYear;
    TBulkFillDlg::Open(this, BuildingRows::CarryForwardSetup(OrgINN(), FCurrYear, checked),
                       [this, shown, year](const QSet<QString>& guids) {
                           // The window shows what was written for its building, unless it moved on
                           // meanwhile.
                           if (guids.contains(shown) && FCurrBuild.AHOUSEGUID == shown && FCurrYear == year)
                               RefreshData();
                       });
}
