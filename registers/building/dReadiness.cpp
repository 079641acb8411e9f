/*
 * Shows how complete the disclosure is, for the organization and for each building in the year,
 * with cells coloured by state. Double clicks open the matching register. RefreshData rebuilds
 * both grids from LoadReadiness, keeping the totals row first, then re-sorts and re-applies the
 * incomplete-only filter. The building selection is published to BuildSelection for the other
 * windows' bulk commands, and carry-forward fills the selected buildings.
 */
#include "dReadiness.h"

#include "AddrImages.h"
#include "BuildSelection.h"
#include "BuildingRows.h"
#include "BulkFillDlg.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "Format.h"
#include "ReadyMeasures.h"
#include "VSTExport.h"
#include "VSTExportDialog.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QToolBar>

#include <algorithm>

namespace {

const QString Title = QStringLiteral("Готовность раскрытия");

TRegisterBars ReadinessBars() {
    // Other windows change what it counts: "Обновить" reads it again.
    return {{{"actRefresh", QStringLiteral("Обновить"), QStringLiteral("Прочитать заново"),
              QStyle::SP_BrowserReload},
             ExportMenu(),
             Separator(),
             {"actCarryForward", QStringLiteral("Перенести из прошлого года"),
              QStringLiteral("Перенести план работ прошлого года в выбранные дома"), QStyle::SP_ArrowRight},
             Separator(),
             CloseCommand()},
            true,
            false};
}

// A building row: its figures, its place in the address order (for sorting by address) and its
// cells, worked out once when the row is loaded (painting, sorting and the filter read them often).
struct TReadyRow {
    // `data` holds the figures loaded for one building, or the totals when isTotal is set.
    TBuildReadiness data;
    // Load order; the totals row gets -1.
    int order = 0;
    TReadyCells cells;
    // True when every cell is disclosed; the filter hides these rows.
    bool complete = false;

    TReadyRow(TBuildReadiness b, int place, const TOrgReadiness& org, int elapsedMonths)
        : data(std::move(b)), order(place), cells(ReadinessCells(data, org, elapsedMonths)),
          complete(std::all_of(cells.begin(), cells.end(),
                               [](const TReadyCell& c) { return IsDisclosed(c.state); })) {}
    // Column 0 is the address, so measure column c reads cells[c - 1].
    const TReadyCell& Cell(int column) const { return cells[size_t(column - 1)]; }
};

} // namespace

std::optional<TRegisterId> TdReadinessForm::ColumnRegister(int column) {
    // Accepts only measure columns 1 through ReadyColumnCount; other columns have no register.
    if (column < 1 || column > ReadyColumnCount)
        return std::nullopt;
    return ReadyColumns()[size_t(column - 1)].id;
}

TRegisterId TdReadinessForm::OrgItemRegister(TOrgReadyItem item) {
    // at() throws std::out_of_range for an item outside ReadyOrgRows.
    return ReadyOrgRows().at(size_t(item)).id;
}

QColor TdReadinessForm::StateColor(TReadyState state) {
    switch (state) {
    case TReadyState::Empty:
        return QColor(250, 200, 200);
    case TReadyState::Partly:
        return QColor(252, 236, 170);
    case TReadyState::Complete:
    // Complete and NotDue share the same green.
    case TReadyState::NotDue:
        return QColor(200, 236, 200);
    }
    return {};
}

TdReadinessForm::TdReadinessForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session), ReadinessBars(), parent) {
    setObjectName(QStringLiteral("dReadinessForm"));
    setWindowTitle(Title);
    setToolTip(Title);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbFilter"));
    bar->setMovable(false);
    FCbIncomplete = new QCheckBox(QStringLiteral("Только неполные"), bar);
    FCbIncomplete->setObjectName(QStringLiteral("cbIncomplete"));
    bar->addWidget(FCbIncomplete);
    Body()->addWidget(bar);
    connect(FCbIncomplete, &QCheckBox::toggled, this, [this] { ApplyFilter(); });

    // The organization's own block.
    FVSTOrg = new TVSTree(this);
    FVSTOrg->setObjectName(QStringLiteral("VSTOrg"));
    FVSTOrg->SetGridLines(true);
    FVSTOrg->SetDefaultRowHeight(20);
    FVSTOrg->setRootIsDecorated(false);
    // One line per organization row plus one for the header, 20 pixels each, plus 8; three rows
    // would give 88.
    FVSTOrg->setFixedHeight(int(ReadyOrgRows().size() + 1) * 20 + 8);
    AddVSTColumn(FVSTOrg, 320, QStringLiteral("Организация"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVSTOrg, 200, QStringLiteral("Раскрыто"), 7, VSTColumnOptions, Qt::AlignLeft);
    Body()->addWidget(FVSTOrg);
    TreeModel* orgModel = FVSTOrg->Model();
    orgModel->OnGetText = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TOrgReadyRow>();
        return column == 0 ? r.caption : r.cell.text;
    };
    orgModel->OnGetBackground = [](const TreeNode& n, int column) {
        return column == 1 ? StateColor(n.Rec<TOrgReadyRow>().cell.state) : QColor();
    };
    orgModel->OnGetHint = [](const TreeNode& n, int column) {
        return column == 1 ? n.Rec<TOrgReadyRow>().cell.hint : QString();
    };
    // The organization's registers open with an empty building record.
    connect(FVSTOrg, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        TreeNode* n = FVSTOrg->Model()->NodeAt(index);
        if (!n || !FSession.openRegister)
            return;
        const TRegisterId id = OrgItemRegister(n->Rec<TOrgReadyRow>().item);
        RunCommand([this, id] { FSession.openRegister(id, TBuildRec(), FCurrYear); });
    });

    // The buildings, the totals row first.
    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->SetDefaultRowHeight(20);
    FVST1->setRootIsDecorated(false);
    FVST1->SetSearchAllColumns(true);
    // Several buildings are selected for the commands that fill many at once.
    FVST1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AddVSTColumn(FVST1, 300, QStringLiteral("Адрес"), 7, VSTFixedColumnOptions | coAllowClick, Qt::AlignLeft);
    for (const TReadyMeasure& m : ReadyColumns())
        AddVSTColumn(FVST1, 120, QString::fromUtf8(m.caption), 7, VSTColumnOptions | coAllowClick,
                     Qt::AlignCenter);
    Body()->addWidget(FVST1);

    TreeModel* model = FVST1->Model();
    auto cell = [](const TreeNode& n, int column) -> const TReadyCell& {
        return n.Rec<TReadyRow>().Cell(column);
    };
    model->OnGetText = [this, cell](const TreeNode& n, int column) {
        const TBuildReadiness& b = n.Rec<TReadyRow>().data;
        if (column == 0)
            return b.isTotal ? QStringLiteral("Итого (домов: %1)").arg(FData.builds.size())
                             : BuildAddrText(b.build);
        return cell(n, column).text;
    };
    model->OnIsBold = [](const TreeNode& n, int) { return n.Rec<TReadyRow>().data.isTotal; };
    model->OnGetIcon = [](const TreeNode& n, int column) {
        return column == 0 && !n.Rec<TReadyRow>().data.isTotal ? AddrImage(3) : QIcon();
    };
    model->OnGetBackground = [cell](const TreeNode& n, int column) {
        return column == 0 ? QColor() : StateColor(cell(n, column).state);
    };
    model->OnGetHint = [cell](const TreeNode& n, int column) {
        return column == 0 ? QString() : cell(n, column).hint;
    };
    model->OnCompareNodes = [this, cell](const TreeNode& a, const TreeNode& b, int column) {
        // The totals row stays on top in either direction.
        const bool ascending = FVST1->SortDirection() == Qt::AscendingOrder;
        const auto& ra = a.Rec<TReadyRow>();
        const auto& rb = b.Rec<TReadyRow>();
        if (ra.data.isTotal != rb.data.isTotal)
            return (ra.data.isTotal ? -1 : 1) * (ascending ? 1 : -1);
        // Measure columns compare by the cell's rank; equal ranks, and the address column, fall
        // back to load order.
        if (column > 0) {
            const double x = cell(a, column).rank;
            const double y = cell(b, column).rank;
            if (x != y)
                return x < y ? -1 : 1;
        }
        return ra.order < rb.order ? -1 : (ra.order > rb.order ? 1 : 0);
    };
    connect(FVST1, &TVSTree::headerClicked, this,
            [this](int column, Qt::MouseButton button) { VSTHeaderClickSort(FVST1, column, button); });
    connect(FVST1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenCell(FVST1->Model()->NodeAt(index), index.column()); });

    // The selection is what the other windows' "Применить к домам…" open with.
    connect(FVST1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { BuildSelection::Set(OrgINN(), SelectedBuildings()); });

    BindCommand(Action("actRefresh"), [this] { RefreshData(); });
    BindCommand(
        Action("actCarryForward"), [this] { actCarryForwardExecute(); },
        [this] { return FCurrYear > 0 && FVST1->Model()->RootNodeCount() > 1; });
    BindCommand(
        Action("actExpExcel"), [this] { VSTExportToExcel(FVST1, Title); },
        [this] { return FVST1->Model()->RootNodeCount() > 0; });
    BindCommand(
        Action("actExpTxt"), [this] { VSTExportToTextAsked(FVST1, Title); },
        [this] { return FVST1->Model()->RootNodeCount() > 0; });

    Start();
}

TdReadinessForm::~TdReadinessForm() {
    // The grids' handlers use the window: the grids go first.
    disconnect(FVST1->selectionModel(), nullptr, this, nullptr);
    delete FVST1;
    delete FVSTOrg;
}

void TdReadinessForm::RefreshData() {
    // Needs an organization and a year, otherwise the grids keep their rows.
    if (OrgINN().isEmpty() || FCurrYear == 0)
        return;
    FData = LoadReadiness(OrgINN(), FCurrYear, QDate::currentDate());
    // Computed once per refresh and used for every row's cells.
    const int elapsed = ElapsedMonths(FCurrYear, QDate::currentDate());
    {
        TreeModel* orgModel = FVSTOrg->Model();
        TreeUpdate update(orgModel);
        orgModel->Clear();
        for (TOrgReadyRow& row : OrgReadinessRows(FData.org))
            orgModel->AddChild(nullptr, std::move(row));
    }
    TreeModel* model = FVST1->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        // The totals row is added first with order -1, so it stays first even when the grid is
        // unsorted.
        model->AddChild(nullptr, TReadyRow(ReadinessTotals(FData.builds), -1, FData.org, elapsed));
        int order = 0;
        for (const TBuildReadiness& b : FData.builds)
            model->AddChild(nullptr, TReadyRow(b, order++, FData.org, elapsed));
    }
    // Re-sorts only when a sort column was chosen, in the same direction.
    if (FVST1->SortColumn() >= 0)
        FVST1->SortTree(FVST1->SortColumn(), FVST1->SortDirection());
    // The reloaded rows get the checkbox's current filter.
    ApplyFilter();
}

void TdReadinessForm::ApplyFilter() {
    const bool incompleteOnly = FCbIncomplete->isChecked();
    TreeModel* model = FVST1->Model();
    for (int i = 0; i < model->RootNodeCount(); ++i) {
        TreeNode* n = model->RootNode(i);
        const TReadyRow& r = n->Rec<TReadyRow>();
        // The totals row is never hidden.
        const bool hide = incompleteOnly && !r.data.isTotal && r.complete;
        // Only rows whose hidden state changes are touched.
        if (n->IsHidden() != hide)
            model->SetHidden(n, hide);
    }
}

void TdReadinessForm::OpenCell(TreeNode* node, int column) {
    // Only measure cells of building rows open a register; the totals row is skipped below.
    if (!node || column < 1 || column > ReadyColumnCount || !FSession.openRegister)
        return;
    const TBuildReadiness& b = node->Rec<TReadyRow>().data;
    if (b.isTotal)
        return;
    const TReadyMeasure& m = ReadyColumns()[size_t(column - 1)];
    // A register kept per building gets that building; any other register gets an empty building
    // record.
    const TBuildRec build = m.atBuilding ? b.build : TBuildRec();
    RunCommand([this, id = m.id, build] { FSession.openRegister(id, build, FCurrYear); });
}

QStringList TdReadinessForm::SelectedBuildings() const {
    QStringList guids;
    // The totals row is left out of the selected GUIDs.
    for (const TreeNode* n : FVST1->SelectedNodes()) {
        const TBuildReadiness& b = n->Rec<TReadyRow>().data;
        if (!b.isTotal)
            guids << b.build.AHOUSEGUID;
    }
    return guids;
}

// Carries the work plan forward into the selected buildings; the window shows the result after
// "Обновить".
void TdReadinessForm::actCarryForwardExecute() {
    TBulkFillDlg::Open(this, BuildingRows::CarryForwardSetup(OrgINN(), FCurrYear, SelectedBuildings()));
}
