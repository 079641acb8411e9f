/*
 * Builds a three-page wizard that plans, runs and takes back a bulk write of a register's rows
 * into many buildings. The constructor lays out the building list, the preview and the report on a
 * stacked widget and loads the served stock. ShowPreview turns the checked, visible buildings into
 * FPlan through BulkFill. Execute runs that plan with Progress as its callback, and UndoRun or
 * UndoLastRun reverse it. Both grids read FPlan directly through model callbacks, so FillTree must
 * follow every replacement of FPlan. Open passes an earlier dialog's undoable run on to the new
 * one.
 */
#include "BulkFillDlg.h"

#include "BuildSelection.h"
#include "CommandDispatcher.h"
#include "Errors.h"
#include "Format.h"
#include "ServedBuilds.h"
#include "VSTExport.h"
#include "VSTExportDialog.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// First entry of the street combo; ApplyFilter treats index 0 as no street filter, going by the
// index rather than this text.
const QString AllStreets = QStringLiteral("Все улицы");

// Column indexes of both grids, in the order MakeTree adds the columns; OnGetText and OnIsBold
// switch on them.
enum { ColWhat, ColOld, ColNew, ColState };

// A row of the preview or the report: a building of the plan, or one of its rows.
struct TBulkTreeRow {
    // Index into FPlan.builds; grid nodes hold only these indexes, so they must be rebuilt by
    // FillTree whenever FPlan is replaced.
    int build = 0;
    int change = -1; // -1: the building's own row
};

// Street key used both as item data and as combo entry: the street type, a space and the name when
// a type is present, otherwise the name alone; a building with no street name falls back to its
// town, so it still has a filter entry.
QString StreetOf(const TBuildRec& b) {
    if (b.AAddrStrNm.isEmpty())
        return b.AAddrTown;
    return (b.AAddrStrSt.isEmpty() ? QString() : b.AAddrStrSt + u' ') + b.AAddrStrNm;
}

// The values of a row as the register's window shows them: a single value as it is, several with
// their captions; a looked-up value by its name.
QString ValuesText(const TStoredRows& rows, const QStringList& values, const QStringList& names,
                   bool existed) {
    // A row the building did not have shows nothing in the old column, whatever values are passed.
    if (!existed)
        return {};
    QStringList parts;
    // Values and names are matched to the register's value definitions by position; a shorter list
    // leaves the missing ones empty.
    for (size_t i = 0; i < rows.values.size(); ++i) {
        const TStoredValue& v = rows.values[i];
        const QString value = int(i) < values.size() ? values[int(i)] : QString();
        QString shown = StoredRows::ShownText(v, value);
        const QString name = int(i) < names.size() ? names[int(i)] : QString();
        // A looked-up value shows its name first, with the shown text in parentheses: name "X" and
        // shown "5" give "X (5)".
        if (!name.isEmpty() && !shown.isEmpty())
            shown = name + QStringLiteral(" (") + shown + u')';
        // With a single value the caption is dropped and the text returned as is, even when it is
        // empty.
        if (rows.values.size() == 1)
            return shown;
        // With several values, each becomes "caption: text", with an empty text shown as a dash;
        // values A=1 and B empty give "A: 1; B: —".
        parts << v.caption + QStringLiteral(": ") + (shown.isEmpty() ? QStringLiteral("—") : shown);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

TBulkFillDlg::TBulkFillDlg(TSetup setup, QWidget* parent) : QDialog(parent), FSetup(std::move(setup)) {
    setObjectName(QStringLiteral("BulkFillDlg"));
    setWindowTitle(FSetup.title);
    setWindowModality(Qt::WindowModal);
    resize(820, 560);
    // FPlan starts with the setup's rows and mode so that the grid callbacks built by MakeTree
    // have a register to read before any preview.
    FPlan.rows = FSetup.rows;
    FPlan.mode = FSetup.mode;

    auto* layout = new QVBoxLayout(this);
    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(FPages);

    // 1. The buildings.
    auto* pageBuilds = new QWidget(FPages);
    auto* lb = new QVBoxLayout(pageBuilds);
    // The choice between all source rows and the selected ones exists only when applying; in
    // carry-forward FSelectedRows stays null, which ShowPreview checks.
    if (FSetup.mode == TBulkMode::Apply) {
        auto* rowsBox = new QHBoxLayout;
        rowsBox->addWidget(new QLabel(QStringLiteral("Применить:"), pageBuilds));
        FAllRows = new QRadioButton(QStringLiteral("все строки"), pageBuilds);
        FAllRows->setObjectName(QStringLiteral("rbAllRows"));
        FSelectedRows = new QRadioButton(QStringLiteral("выделенные строки и их группы"), pageBuilds);
        FSelectedRows->setObjectName(QStringLiteral("rbSelectedRows"));
        // With no selected rows, the selected option is disabled and "all rows" is checked
        // instead.
        FSelectedRows->setEnabled(!FSetup.selectedRows.empty());
        (FSetup.selectedRows.empty() ? FAllRows : FSelectedRows)->setChecked(true);
        auto* group = new QButtonGroup(pageBuilds);
        group->addButton(FAllRows);
        group->addButton(FSelectedRows);
        rowsBox->addWidget(FAllRows);
        rowsBox->addWidget(FSelectedRows);
        rowsBox->addStretch();
        lb->addLayout(rowsBox);
    }
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Улица:"), pageBuilds));
    FStreet = new QComboBox(pageBuilds);
    FStreet->setObjectName(QStringLiteral("edStreet"));
    filter->addWidget(FStreet, 1);
    FNoValues = new QCheckBox(QStringLiteral("только без значений"), pageBuilds);
    FNoValues->setObjectName(QStringLiteral("cbNoValues"));
    filter->addWidget(FNoValues);
    lb->addLayout(filter);
    FBuilds = new QListWidget(pageBuilds);
    FBuilds->setObjectName(QStringLiteral("lbBuilds"));
    lb->addWidget(FBuilds, 1);
    auto* buildButtons = new QHBoxLayout;
    auto* btnAll = new QPushButton(QStringLiteral("Отметить все"), pageBuilds);
    btnAll->setObjectName(QStringLiteral("btnCheckAll"));
    auto* btnNone = new QPushButton(QStringLiteral("Снять все"), pageBuilds);
    btnNone->setObjectName(QStringLiteral("btnUncheckAll"));
    auto* btnPreview = new QPushButton(QStringLiteral("Далее"), pageBuilds);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"), pageBuilds);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    FBtnUndoLast = new QPushButton(QStringLiteral("Отменить прошлое заполнение"), pageBuilds);
    FBtnUndoLast->setObjectName(QStringLiteral("btnUndoLast"));
    // Shown by Open only when an earlier run was carried over.
    FBtnUndoLast->setVisible(false);
    buildButtons->addWidget(btnAll);
    buildButtons->addWidget(btnNone);
    buildButtons->addStretch();
    buildButtons->addWidget(FBtnUndoLast);
    buildButtons->addWidget(btnPreview);
    buildButtons->addWidget(btnCancel);
    lb->addLayout(buildButtons);
    FPages->addWidget(pageBuilds);

    // Checks or unchecks only the items the filter leaves visible, so "check all" on one street
    // leaves other streets' checks as they were.
    auto checkVisible = [this](Qt::CheckState state) {
        for (int i = 0; i < FBuilds->count(); ++i) {
            if (!FBuilds->item(i)->isHidden())
                FBuilds->item(i)->setCheckState(state);
        }
    };
    connect(btnAll, &QPushButton::clicked, this, [checkVisible] { checkVisible(Qt::Checked); });
    connect(btnNone, &QPushButton::clicked, this, [checkVisible] { checkVisible(Qt::Unchecked); });
    // The steps run inside RunCommand; ShowPreview throws EDomarixError when no visible building
    // is checked.
    connect(btnPreview, &QPushButton::clicked, this, [this] { RunCommand([this] { ShowPreview(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FBtnUndoLast, &QPushButton::clicked, this, [this] { RunCommand([this] { UndoLastRun(); }); });

    // 2. The preview.
    auto* pagePreview = new QWidget(FPages);
    auto* lp = new QVBoxLayout(pagePreview);
    FPreviewCaption = new QLabel(pagePreview);
    FPreviewCaption->setObjectName(QStringLiteral("lbPreview"));
    lp->addWidget(FPreviewCaption);
    FPreview = MakeTree("VSTPreview");
    lp->addWidget(FPreview, 1);
    auto* previewButtons = new QHBoxLayout;
    previewButtons->addWidget(ExportButtons(FPreview, QStringLiteral("Предпросмотр")));
    previewButtons->addStretch();
    auto* btnBack = new QPushButton(QStringLiteral("Назад"), pagePreview);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    auto* btnRun = new QPushButton(QStringLiteral("Выполнить"), pagePreview);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    auto* btnCancel2 = new QPushButton(QStringLiteral("Отмена"), pagePreview);
    btnCancel2->setObjectName(QStringLiteral("btnCancelPreview"));
    previewButtons->addWidget(btnBack);
    previewButtons->addWidget(btnRun);
    previewButtons->addWidget(btnCancel2);
    lp->addLayout(previewButtons);
    FPages->addWidget(pagePreview);
    // Back returns to the list without clearing FPlan; the next "Далее" plans it anew.
    connect(btnBack, &QPushButton::clicked, this, [this] { FPages->setCurrentIndex(0); });
    connect(btnRun, &QPushButton::clicked, this, [this] { RunCommand([this] { Execute(); }); });
    connect(btnCancel2, &QPushButton::clicked, this, &QDialog::reject);

    // 3. The report.
    auto* pageReport = new QWidget(FPages);
    auto* lr = new QVBoxLayout(pageReport);
    FReportCaption = new QLabel(pageReport);
    FReportCaption->setObjectName(QStringLiteral("lbReport"));
    lr->addWidget(FReportCaption);
    FReport = MakeTree("VSTReport");
    lr->addWidget(FReport, 1);
    auto* progressBox = new QHBoxLayout;
    FProgress = new QProgressBar(pageReport);
    FProgress->setObjectName(QStringLiteral("pbProgress"));
    FBtnCancelRun = new QPushButton(QStringLiteral("Отмена"), pageReport);
    FBtnCancelRun->setObjectName(QStringLiteral("btnCancelRun"));
    // Enabled only while Execute is running.
    FBtnCancelRun->setEnabled(false);
    progressBox->addWidget(FProgress, 1);
    progressBox->addWidget(FBtnCancelRun);
    lr->addLayout(progressBox);
    auto* reportButtons = new QHBoxLayout;
    reportButtons->addWidget(ExportButtons(FReport, QStringLiteral("Отчет")));
    reportButtons->addStretch();
    FBtnUndo = new QPushButton(QStringLiteral("Отменить выполненное"), pageReport);
    FBtnUndo->setObjectName(QStringLiteral("btnUndo"));
    FBtnUndo->setEnabled(false);
    FBtnClose = new QPushButton(QStringLiteral("Закрыть"), pageReport);
    FBtnClose->setObjectName(QStringLiteral("btnClose"));
    reportButtons->addWidget(FBtnUndo);
    reportButtons->addWidget(FBtnClose);
    lr->addLayout(reportButtons);
    FPages->addWidget(pageReport);
    connect(FBtnCancelRun, &QPushButton::clicked, this, [this] { CancelRun(); });
    connect(FBtnUndo, &QPushButton::clicked, this, [this] { RunCommand([this] { UndoRun(); }); });
    connect(FBtnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The served stock, and which buildings store something.
    FStock = LoadServedBuilds(FSetup.orgInn);
    FWithValues = BulkFill::BuildingsWithValues(*FSetup.rows, FSetup.orgInn, FSetup.year);
    QStringList streets;
    for (const TBuildRec& b : FStock) {
        // The source building is left out of the list so it cannot be a target of its own values.
        if (b.AHOUSEGUID == FSetup.sourceGuid)
            continue;
        auto* item = new QListWidgetItem(BuildAddrText(b), FBuilds);
        // UserRole holds the GUID that CheckBuildings, CheckedBuildings and ApplyFilter match;
        // UserRole + 1 holds the street key compared with the combo text.
        item->setData(Qt::UserRole, b.AHOUSEGUID);
        item->setData(Qt::UserRole + 1, StreetOf(b));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        if (!streets.contains(StreetOf(b)))
            streets << StreetOf(b);
    }
    // Streets sorted after the "all streets" entry, which stays at index 0.
    streets.sort();
    FStreet->addItem(AllStreets);
    FStreet->addItems(streets);
    // Initial checks are set before the filter signals are connected, and every item starts
    // visible.
    CheckBuildings(FSetup.checked);
    connect(FStreet, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(FNoValues, &QCheckBox::toggled, this, [this] { ApplyFilter(); });
}

TBulkFillDlg::~TBulkFillDlg() {
    // The grids' handlers read the plan: the grids go first.
    delete FPreview;
    delete FReport;
}

TBulkFillDlg::TSetup
TBulkFillDlg::TSetup::Apply(const TStoredRows& rows, const QString& orgInn, int year, const QString& title,
                            const QString& sourceGuid, const TVSTree* grid,
                            const std::function<std::optional<TStoredRow>(const TreeNode&)>& row) {
    TSetup setup;
    setup.rows = &rows;
    setup.orgInn = orgInn;
    setup.year = year;
    setup.title = title;
    setup.sourceGuid = sourceGuid;
    // The buildings checked first are those BuildSelection holds for the organization.
    setup.checked = BuildSelection::Get(orgInn);
    // A selected row with the rows below it, each once.
    QSet<const TreeNode*> taken;
    // Recursive through a std::function so the lambda can call itself; `taken` keeps a row from
    // being added twice when it is selected together with its group, e.g. a group and one of its
    // rows both selected add that row once.
    const std::function<void(const TreeNode&)> takeBelow = [&](const TreeNode& n) {
        if (taken.contains(&n))
            return;
        taken.insert(&n);
        // Nodes for which `row` gives nothing (groups) add no stored row, but their children are
        // still walked.
        if (std::optional<TStoredRow> r = row(n))
            setup.selectedRows.push_back(std::move(*r));
        for (int i = 0; i < n.ChildCount(); ++i)
            takeBelow(*n.Child(i));
    };
    for (const TreeNode* n : grid->SelectedNodes())
        takeBelow(*n);
    const TreeModel* model = grid->Model();
    // allRows takes every node in the model's GetFirst/GetNext order, independent of the
    // selection.
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        if (std::optional<TStoredRow> r = row(*n))
            setup.allRows.push_back(std::move(*r));
    }
    return setup;
}

TBulkFillDlg::TSetup TBulkFillDlg::TSetup::CarryForward(const TStoredRows& rows, const QString& orgInn,
                                                        int year, const QString& title,
                                                        const QStringList& checked) {
    // Leaves allRows, selectedRows and sourceGuid empty; carry-forward plans from the register
    // itself in ShowPreview.
    TSetup setup;
    setup.rows = &rows;
    setup.mode = TBulkMode::CarryForward;
    setup.orgInn = orgInn;
    setup.year = year;
    setup.title = title;
    setup.checked = checked;
    return setup;
}

TBulkFillDlg* TBulkFillDlg::Open(QWidget* owner, TSetup setup,
                                 std::function<void(const QSet<QString>& guids)> onWritten) {
    std::optional<TBulkPlan> lastRun;
    // Each earlier dialog directly under the owner is deleted; its own plan moves on if it can
    // still be undone, otherwise the run it carried moves on, so an unused dialog passes an older
    // run along. With several, the last one that has a run wins.
    for (TBulkFillDlg* earlier : owner->findChildren<TBulkFillDlg*>(Qt::FindDirectChildrenOnly)) {
        if (BulkFill::CanUndo(earlier->FPlan))
            lastRun = std::move(earlier->FPlan);
        else if (earlier->FLastRun)
            lastRun = std::move(earlier->FLastRun);
        delete earlier;
    }
    auto* dlg = new TBulkFillDlg(std::move(setup), owner);
    dlg->FLastRun = std::move(lastRun);
    dlg->FBtnUndoLast->setVisible(dlg->FLastRun.has_value());
    dlg->setWindowFlag(Qt::Dialog);
    dlg->OnWritten = std::move(onWritten);
    dlg->show();
    return dlg;
}

// Both grids share the columns and callbacks; only the state column differs, through `report`.
// Every callback indexes FPlan at drawing time, so the tree must have been filled from the current
// plan.
TVSTree* TBulkFillDlg::MakeTree(const char* name) {
    auto* tree = new TVSTree(this);
    tree->setObjectName(QLatin1String(name));
    tree->SetGridLines(true);
    AddVSTColumn(tree, 320, QStringLiteral("Дом, ") + FSetup.rows->keyCaption.toLower(), 7,
                 VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(tree, 150, QStringLiteral("Было"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(tree, 150, QStringLiteral("Станет"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(tree, 260, QStringLiteral("Состояние"), 7, VSTColumnOptions, Qt::AlignLeft);
    const bool report = QLatin1String(name) == QLatin1String("VSTReport");
    TreeModel* model = tree->Model();
    model->OnGetText = [this, report](const TreeNode& n, int column) -> QString {
        const auto& r = n.Rec<TBulkTreeRow>();
        const TBulkBuilding& b = FPlan.builds[size_t(r.build)];
        // A building row shows its address in the first column and the building's result in the
        // state column, nothing in the others.
        if (r.change < 0) {
            if (column == ColWhat)
                return BuildAddrText(b.build);
            return column == ColState ? BulkFill::ResultText(b, FPlan.mode) : QString();
        }
        const TBulkChange& c = b.rows[size_t(r.change)];
        const TStoredRows& rows = *FPlan.rows;
        switch (column) {
        case ColWhat:
            return c.caption;
        case ColOld:
            return ValuesText(rows, c.oldValues, c.oldNames, c.existed);
        case ColNew:
            // New values always count as present so they show even for a row that will be added.
            return ValuesText(rows, c.newValues, c.newNames, true);
        default:
            // Order matters: a row that keeps its value wins; in the report a row edited after the
            // run is shown with its current value as left alone, before the building's done or
            // undone state; otherwise the preview text tells whether the row changes or is added.
            if (c.unchanged)
                return QStringLiteral("без изменений");
            if (report && c.changedSince)
                return QStringLiteral("изменено после выполнения (") +
                       ValuesText(rows, c.currentValues, {}, !c.currentValues.isEmpty()) +
                       QStringLiteral("), оставлено");
            if (report && (b.state == TBulkState::Done || b.state == TBulkState::Undone ||
                           b.state == TBulkState::UndoPartly))
                return b.state == TBulkState::Done ? QStringLiteral("записано")
                                                   : QStringLiteral("возвращено");
            return c.existed ? QStringLiteral("изменится") : QStringLiteral("добавится");
        }
    };
    // Refused buildings in red, rows keeping their value in grey; the column does not matter.
    model->OnGetTextColor = [this](const TreeNode& n, int) {
        const auto& r = n.Rec<TBulkTreeRow>();
        const TBulkBuilding& b = FPlan.builds[size_t(r.build)];
        if (r.change < 0)
            return b.state == TBulkState::Refused || b.state == TBulkState::UndoRefused ? QColor(192, 0, 0)
                                                                                        : QColor();
        return b.rows[size_t(r.change)].unchanged ? QColor(128, 128, 128) : QColor();
    };
    // The address of a building and the new value of a row that changes are bold.
    model->OnIsBold = [this](const TreeNode& n, int column) {
        const auto& r = n.Rec<TBulkTreeRow>();
        if (r.change < 0)
            return column == ColWhat;
        const TBulkChange& c = FPlan.builds[size_t(r.build)].rows[size_t(r.change)];
        return column == ColNew && !c.unchanged;
    };
    return tree;
}

// Button object names follow the tree's, e.g. "VSTPreviewExpExcel"; the export title is the dialog
// title joined with `what`.
QWidget* TBulkFillDlg::ExportButtons(TVSTree* tree, const QString& what) {
    auto* box = new QWidget(this);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* excel = new QPushButton(QStringLiteral("В Excel"), box);
    excel->setObjectName(tree->objectName() + QStringLiteral("ExpExcel"));
    auto* text = new QPushButton(QStringLiteral("В текстовый файл"), box);
    text->setObjectName(tree->objectName() + QStringLiteral("ExpTxt"));
    l->addWidget(excel);
    l->addWidget(text);
    const QString title = FSetup.title + QStringLiteral(". ") + what;
    // The outer lambda holds its own copies of tree and title; the inner [&] refers to them only
    // during the RunCommand call.
    connect(excel, &QPushButton::clicked, this,
            [tree, title] { RunCommand([&] { VSTExportToExcel(tree, title); }); });
    connect(text, &QPushButton::clicked, this,
            [tree, title] { RunCommand([&] { VSTExportToTextAsked(tree, title); }); });
    return box;
}

// QDialog sends Escape, window closing and both Cancel buttons here; during a run it only sets
// FCancel, so the dialog stays open while BulkFill::Run is under way.
void TBulkFillDlg::reject() {
    if (FRunning) {
        FCancel = true;
        return;
    }
    QDialog::reject();
}

void TBulkFillDlg::CheckBuildings(const QStringList& guids) {
    // Hidden items are set as well; GUIDs not in the list are ignored.
    for (int i = 0; i < FBuilds->count(); ++i) {
        QListWidgetItem* item = FBuilds->item(i);
        item->setCheckState(guids.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
}

QStringList TBulkFillDlg::CheckedBuildings() const {
    QStringList guids;
    // Only visible, checked items count, so a building checked and then filtered out is left out.
    for (int i = 0; i < FBuilds->count(); ++i) {
        const QListWidgetItem* item = FBuilds->item(i);
        if (!item->isHidden() && item->checkState() == Qt::Checked)
            guids << item->data(Qt::UserRole).toString();
    }
    return guids;
}

// A building hidden by the filter is not written, whether it was checked or not.
void TBulkFillDlg::ApplyFilter() {
    // Index 0 gives an empty street, which matches every item.
    const QString street = FStreet->currentIndex() > 0 ? FStreet->currentText() : QString();
    const bool noValues = FNoValues->isChecked();
    for (int i = 0; i < FBuilds->count(); ++i) {
        QListWidgetItem* item = FBuilds->item(i);
        // Both conditions must hold: with a street chosen and "only without values", an item on
        // that street that already stores values is hidden.
        const bool shown = (street.isEmpty() || item->data(Qt::UserRole + 1).toString() == street) &&
                           (!noValues || !FWithValues.contains(item->data(Qt::UserRole).toString()));
        item->setHidden(!shown);
    }
}

// One root per planned building with a child per row, each node holding only indexes; the
// TreeUpdate scope closes before FullExpand.
void TBulkFillDlg::FillTree(TVSTree* tree) {
    TreeModel* model = tree->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        for (size_t i = 0; i < FPlan.builds.size(); ++i) {
            TreeNode* parent = model->AddChild(nullptr, TBulkTreeRow{int(i), -1});
            for (size_t j = 0; j < FPlan.builds[i].rows.size(); ++j)
                model->AddChild(parent, TBulkTreeRow{int(i), int(j)});
        }
    }
    tree->FullExpand();
}

void TBulkFillDlg::ShowPreview() {
    const QStringList checked = CheckedBuildings();
    std::vector<TBuildRec> targets;
    // Targets follow the stock's order, not the order of the checks; a checked GUID missing from
    // FStock is dropped.
    for (const TBuildRec& b : FStock) {
        if (checked.contains(b.AHOUSEGUID))
            targets.push_back(b);
    }
    if (targets.empty())
        throw EDomarixError(QStringLiteral("Не выбран ни один дом"));
    if (FSetup.mode == TBulkMode::Apply) {
        // FSelectedRows is null in carry-forward, hence the null test.
        const bool selected = FSelectedRows && FSelectedRows->isChecked();
        FPlan = BulkFill::PlanApply(*FSetup.rows, FSetup.orgInn, FSetup.year,
                                    selected ? FSetup.selectedRows : FSetup.allRows, targets);
    } else {
        FPlan = BulkFill::PlanCarryForward(*FSetup.rows, FSetup.orgInn, FSetup.year, targets);
    }
    FillTree(FPreview);
    // The caption counts buildings in each of these three planned states.
    int pending = 0, unchanged = 0, skipped = 0;
    for (const TBulkBuilding& b : FPlan.builds) {
        pending += b.state == TBulkState::Pending ? 1 : 0;
        unchanged += b.state == TBulkState::Unchanged ? 1 : 0;
        skipped += b.state == TBulkState::Skipped ? 1 : 0;
    }
    FPreviewCaption->setText(
        Format(QStringLiteral("Домов: %d; будет записано: %d, без изменений: %d, пропущено: %d"),
               {int(FPlan.builds.size()), pending, unchanged, skipped}));
    FPages->setCurrentIndex(1);
}

// The callback of BulkFill::Run: e.g. 3 of 10 sets the bar to 3/10 and the caption to 3 of 10.
// OnBuilding is called only for an index below count, a building still to write. processEvents
// lets "Отмена" and reject set FCancel; returning false asks Run to stop.
bool TBulkFillDlg::Progress(int index, int count) {
    FProgress->setMaximum(count);
    FProgress->setValue(index);
    FReportCaption->setText(Format(QStringLiteral("Записано домов: %d из %d"), {index, count}));
    if (index < count && OnBuilding)
        OnBuilding(index, count);
    QApplication::processEvents();
    return !FCancel;
}

void TBulkFillDlg::Execute() {
    // A plan runs once; the guard also stops a second call while one is under way.
    if (FRunning || FPlan.ran)
        return;
    FRunning = true;
    FCancel = false;
    FPages->setCurrentIndex(2);
    FillTree(FReport);
    FBtnCancelRun->setEnabled(true);
    // Close is disabled during the run, and reject only cancels, so the plan stays alive until Run
    // returns.
    FBtnClose->setEnabled(false);
    BulkFill::Run(FPlan, [this](int i, int n) { return Progress(i, n); });
    FRunning = false;
    FBtnCancelRun->setEnabled(false);
    FBtnClose->setEnabled(true);
    // Undo is offered only when BulkFill::CanUndo allows it for the plan just run.
    FBtnUndo->setEnabled(BulkFill::CanUndo(FPlan));
    int done = 0, refused = 0, cancelled = 0;
    QSet<QString> written;
    for (const TBulkBuilding& b : FPlan.builds) {
        done += b.state == TBulkState::Done ? 1 : 0;
        refused += b.state == TBulkState::Refused ? 1 : 0;
        cancelled += b.state == TBulkState::Cancelled ? 1 : 0;
        if (b.state == TBulkState::Done)
            written.insert(b.build.AHOUSEGUID);
    }
    FReportCaption->setText(Format(QStringLiteral("Выполнено домов: %d, отказано: %d, не выполнено: %d"),
                                   {done, refused, cancelled}));
    // Node texts are read from FPlan, so the changed states show only after the grid is
    // invalidated.
    FReport->Model()->InvalidateAll();
    // OnWritten is called only when at least one building was done.
    if (OnWritten && !written.isEmpty())
        OnWritten(written);
}

void TBulkFillDlg::UndoLastRun() {
    // Works only before this dialog has run its own plan, because the carried plan replaces FPlan;
    // the report tree is rebuilt from it before undoing.
    if (!FLastRun || FPlan.ran)
        return;
    FPlan = std::move(*FLastRun);
    FLastRun.reset();
    FBtnUndoLast->setVisible(false);
    FillTree(FReport);
    FPages->setCurrentIndex(2);
    UndoRun();
}

void TBulkFillDlg::UndoRun() {
    if (!BulkFill::CanUndo(FPlan))
        return;
    FBtnUndo->setEnabled(false);
    QSet<QString> written;
    // Collected before Undo changes the states, so it names the buildings the run had written;
    // OnWritten receives it even when it is empty.
    for (const TBulkBuilding& b : FPlan.builds) {
        if (b.state == TBulkState::Done)
            written.insert(b.build.AHOUSEGUID);
    }
    FCancel = false;
    // This callback always returns true, so an undo cannot be stopped from the dialog.
    BulkFill::Undo(FPlan, [this](int i, int n) {
        FProgress->setMaximum(n);
        FProgress->setValue(i);
        return true;
    });
    int kept = 0;
    for (const TBulkBuilding& b : FPlan.builds)
        kept += b.state == TBulkState::UndoPartly ? 1 : 0;
    FReportCaption->setText(
        kept == 0 ? QStringLiteral("Выполненное отменено")
                  : Format(QStringLiteral("Выполненное отменено; домов с изменениями после выполнения: %d"),
                           {kept}));
    FReport->Model()->InvalidateAll();
    if (OnWritten)
        OnWritten(written);
}
