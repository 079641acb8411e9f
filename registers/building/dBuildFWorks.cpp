/*
 * Shows, for the window's organization, building and year, the contractors on the left and the
 * monthly works of the contractor opened there on the right. The contractor tree holds TFactOrgRec
 * rows: level 0 for the organization itself, level 1 for other contractors, and one level-2 add
 * row kept last. A click or double click goes through SetCurrFactOrg, which offers to save pending
 * edits and then loads that contractor's rows into FWorks with Scope(). FWorks is the model of the
 * works grid and holds the month picked on the tab bar. Save and Revert are handed to FWorks.
 */
#include "dBuildFWorks.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "Format.h"
#include "GetOrg.h"
#include "HSDialogs.h"
#include "InspectorImages.h"
#include "OrgRec.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "WorkCompletionRows.h"
#include "WorkContractors.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Shown in the label whenever no contractor is open.
const QString NoContractor = QStringLiteral("Исполнитель не выбран");
// Serves both as the name of the level-2 add row and as the insert action's text and tooltip.
const QString AddRowText = QStringLiteral("Добавить исполнителя");

// Contractor names: the letters a to z compared without case, every other character by its code.
int CompareNames(const QString& a, const QString& b) {
    // Compares position by position up to the shorter length and folds only ASCII capitals to
    // lower case, so Cyrillic capitals keep their own codes; for example "Abc" against "abD"
    // reaches 'c' < 'd' and gives -1.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter one sorts first: "ab" against "abc"
    // gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// The base gets only save, cancel and close commands. The contractor tree, month tabs and works
// grid are all built here, and Start() is called once they are wired.
TdBuildFWorksForm::TdBuildFWorksForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {{SaveCommand(), CancelCommand(), Separator(), CloseCommand()}, true, true}, parent) {
    // FWorks is created first because its description supplies the window's name, its caption and
    // the works grid's layout.
    FWorks = new TWorkCompletionRows(Connection());
    const TRegisterDesc<TFactWorkRec>& desc = FWorks->Desc();
    setObjectName(desc.formName);
    setWindowTitle(desc.caption);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    Body()->addWidget(splitter);

    // Contractors.
    FVST2 = new TVSTree(splitter);
    FVST2->setObjectName(QStringLiteral("VST2"));
    FVST2->SetDefaultRowHeight(32);
    FVST2->setWordWrap(true);
    FVST2->setRootIsDecorated(false);
    FVST2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST2, 187, QStringLiteral("Исполнители"), 7, VSTColumnOptions | coAllowClick,
                 Qt::AlignLeft);
    FVST2->header()->setStretchLastSection(true);
    TreeModel* orgs = FVST2->Model();
    // The add row shows only its name; contractor rows append their INN in brackets after two
    // spaces.
    orgs->OnGetText = [](const TreeNode& n, int) {
        const auto& r = n.Rec<TFactOrgRec>();
        return r.ALevel == 2 ? r.AOrgPDName : r.AOrgPDName + QStringLiteral("  [") + r.AOrgPDINN + u']';
    };
    orgs->OnGetIcon = [](const TreeNode& n, int) {
        return n.Rec<TFactOrgRec>().ALevel == 2 ? InspectorImage(5) : QIcon();
    };
    // Rows of different levels compare by level alone, so the organization comes before the
    // contractors and the add row comes last; within a level, CompareNames orders the rows.
    orgs->OnCompareNodes = [this](const TreeNode& a, const TreeNode& b, int) {
        const auto& x = a.Rec<TFactOrgRec>();
        const auto& y = b.Rec<TFactOrgRec>();
        if (x.ALevel != y.ALevel) {
            // The level groups keep their order in both directions.
            const int byLevel = x.ALevel < y.ALevel ? -1 : 1;
            // The comparison is negated for a descending sort so the level order survives the
            // direction change.
            return FVST2->SortDirection() == Qt::DescendingOrder ? -byLevel : byLevel;
        }
        return CompareNames(x.AOrgPDName, y.AOrgPDName);
    };
    connect(FVST2, &TVSTree::headerClicked, this,
            [this](int column, Qt::MouseButton button) { VSTHeaderClickSort(FVST2, column, button); });
    connect(FVST2, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand([this] { VST2DblClick(); }); });
    // One click opens a contractor; the add row still wants a double click.
    connect(FVST2, &QAbstractItemView::clicked, this, [this] { RunCommand([this] { VST2Click(); }); });

    FActFactOrgIns = new QAction(InspectorImage(5), AddRowText, this);
    FActFactOrgIns->setObjectName(QStringLiteral("actFactOrgIns"));
    FActFactOrgIns->setToolTip(AddRowText);
    BindCommand(FActFactOrgIns, [this] { actFactOrgInsExecute(); });
    FActFactOrgDel = new QAction(QStringLiteral("Удалить исполнителя"), this);
    FActFactOrgDel->setObjectName(QStringLiteral("actFactOrgDel"));
    FActFactOrgDel->setToolTip(FActFactOrgDel->text());
    BindCommand(
        FActFactOrgDel, [this] { actFactOrgDelExecute(); },
        [this] {
            // The organization's own row stays: it reports its own works.
            const TFactOrgRec* r = CurrFactOrgRec();
            // Enabled only for level 1, so neither the organization (level 0) nor the add row
            // (level 2) can be deleted.
            return r && r->ALevel == 1;
        });
    FPmOrgs = new QMenu(this);
    FPmOrgs->setObjectName(QStringLiteral("pmOrgs"));
    FPmOrgs->addAction(FActFactOrgIns);
    FPmOrgs->addAction(FActFactOrgDel);
    FVST2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FVST2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Re-evaluates the command rules so the menu's enabled states match the current selection
        // before it pops up.
        CommandRules::instance().evaluate();
        FPmOrgs->popup(FVST2->viewport()->mapToGlobal(pos));
    });

    // The works of the open contractor.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto* strip = new QWidget(right);
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    FLBFactOrg = new QLabel(NoContractor, strip);
    FLBFactOrg->setObjectName(QStringLiteral("LBFactOrg"));
    QFont bold = FLBFactOrg->font();
    bold.setBold(true);
    FLBFactOrg->setFont(bold);
    stripLayout->addWidget(FLBFactOrg);
    rightLayout->addWidget(strip);

    FTS1 = new QTabBar(right);
    FTS1->setObjectName(QStringLiteral("TS1"));
    FTS1->setExpanding(false);
    // Twelve tabs in calendar order; a tab's index plus one is the month handed to FWorks.
    for (const char* tab : {"1. Янв", "2. Февр", "3. Март", "4. Апр", "5. Май", "6. Июнь", "7. Июль",
                            "8. Авг", "9. Сент", "10. Окт", "11. Ноя", "12. Дек"})
        FTS1->addTab(QString::fromUtf8(tab));
    FTS1->setCurrentIndex(0);
    rightLayout->addWidget(FTS1);

    FVST1 = new TVSTree(right, FWorks);
    FVST1->setObjectName(desc.gridName);
    FVST1->SetGridLines(desc.gridLines);
    FVST1->SetDefaultRowHeight(desc.rowHeight);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const TRegisterColumn<TFactWorkRec>& c : desc.columns)
        AddVSTColumn(FVST1, c.width, c.caption, 7, c.fixed ? VSTFixedColumnOptions : VSTColumnOptions,
                     c.alignment);
    rightLayout->addWidget(FVST1);
    splitter->addWidget(FVST2);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({187, 700});

    // The month's tab: an open edit is committed to the month it was opened in, then the tree shows
    // the new month; no data changes.
    connect(FTS1, &QTabBar::currentChanged, this, [this](int index) {
        // Ending the edit before SetMonth makes it land in the month it was opened in.
        EndCellEdit(FVST1);
        FWorks->SetMonth(index + 1);
        // Only a repaint is needed because the month switch reloads nothing.
        FVST1->viewport()->update();
    });

    // The focused cell of the selected row keeps the default colour.
    FWorks->OnGetTextColor = [this, colour = FWorks->OnGetTextColor](const TreeNode& n, int column) {
        if (FVST1->IsSelected(&n) && FVST1->FocusedNode() == &n && FVST1->FocusedColumn() == column)
            return QColor();
        return colour(n, column);
    };
    TWorkCompletionRows* works = FWorks;
    // Captures the rows object, not the window. It creates a float editor only where EditorFor
    // returns a setup, using that setup's decimals and range; elsewhere it returns nullptr and no
    // editor opens.
    FVST1->OnCreateEditor = [works](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        const std::optional<TEditorSetup> setup = works->EditorFor(n, column);
        if (!setup)
            return nullptr;
        const TCellEditor& e = setup->editor;
        return CreateFloatEditor(vtTabl, setup->value, e.decimals, e.maximum, e.minimum);
    };
    VSTEditableCells(FVST1, [works](const TreeNode& n, int column) { return works->IsEditable(n, column); });

    Start();
}

TdBuildFWorksForm::~TdBuildFWorksForm() {
    // The grids' handlers use the window: the grids go first.
    delete FVST1;
    delete FVST2;
}

int TdBuildFWorksForm::Month() const {
    return FWorks->Month();
}

bool TdBuildFWorksForm::UnSaved() const {
    // Returns false while FWorks is still null.
    return FWorks && FWorks->HasUnsaved();
}

bool TdBuildFWorksForm::IsCellEditable(const TreeNode& node, int column) {
    return WorkCompletionDesc::CellEditable(node, column);
}

const TFactOrgRec* TdBuildFWorksForm::CurrFactOrgRec() const {
    // The pointer refers into the tree node, so it is only good while that row stays in the tree.
    TreeNode* n = FVST2->GetFirstSelected();
    return n ? &n->Rec<TFactOrgRec>() : nullptr;
}

TRowsScope TdBuildFWorksForm::Scope() const {
    return {OrgINN(), FCurrBuild.AHOUSEGUID, FCurrYear};
}

// --- Contractors ---------------------------------------------------------------------------------

void TdBuildFWorksForm::RefreshData() {
    // The open contractor is dropped without a save prompt before the list is reloaded, so the
    // works of a previous building or year never stay on screen.
    ResetContractor();
    LoadContractors();
}

void TdBuildFWorksForm::LoadContractors() {
    // Without years or a building it returns before Clear, so the tree keeps whatever rows it had.
    if (edYear()->count() == 0 || !HasBuilding())
        return;
    TreeModel* model = FVST2->Model();
    {
        // The update scope closes before SortTree, so the sort sees the finished list.
        TreeUpdate update(model);
        try {
            model->Clear();
            for (TFactOrgRec& rec : WorkContractors::Load(Connection(), Scope(), OrgName()))
                model->AddChild(nullptr, std::move(rec));
        } catch (...) {
            // When loading fails, the add row is still appended so rows can be added, and then the
            // exception is passed on.
            model->AddChild(nullptr, TFactOrgRec{2, QString(), AddRowText});
            throw;
        }
        model->AddChild(nullptr, TFactOrgRec{2, QString(), AddRowText});
    }
    // Sorting ascending on column 0 applies the level grouping, which puts the add row at the end.
    FVST2->SortTree(0, Qt::AscendingOrder);
}

void TdBuildFWorksForm::AddContractorRow(TFactOrgRec rec, bool beforeAddRow) {
    TreeModel* model = FVST2->Model();
    const int count = model->RootNodeCount();
    // With beforeAddRow set, the new row goes in front of the last root node, which is the add
    // row; with an empty tree, or without the flag, it is appended.
    TreeNode* node = beforeAddRow && count > 0
                         ? model->InsertNode(model->RootNode(count - 1), amInsertBefore, std::move(rec))
                         : model->AddChild(nullptr, std::move(rec));
    FVST2->SetFocusedCell(node, 0);
    FVST2->ScrollIntoView(node);
}

bool TdBuildFWorksForm::FindContractor(const QString& inn) {
    TreeModel* model = FVST2->Model();
    // Walks every node and skips the add row by its level, so an INN matches only real
    // contractors.
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        if (n->Rec<TFactOrgRec>().ALevel < 2 && n->Rec<TFactOrgRec>().AOrgPDINN == inn) {
            FVST2->SetFocusedCell(n, 0);
            FVST2->ScrollIntoView(n);
            return true;
        }
    }
    return false;
}

void TdBuildFWorksForm::actFactOrgInsExecute() {
    if (edYear()->count() == 0 || !HasBuilding())
        return;
    TOrgRec org;
    // Stops when the organization chooser is cancelled.
    if (!SelectOrg(org))
        return;
    // A contractor already listed is only focused; nothing is written.
    if (FindContractor(org.AOrgINN))
        return;
    // A contractor removed before comes back with its works.
    WorkContractors::Add(Connection(), Scope(), org.AOrgINN);
    // The chosen organization gets level 0 when it is the window's own organization, otherwise
    // level 1.
    AddContractorRow({quint16(org.AOrgINN == OrgINN() ? 0 : 1), org.AOrgINN, org.AOrgName}, true);
}

void TdBuildFWorksForm::actFactOrgDelExecute() {
    TreeNode* node = FVST2->GetFirstSelected();
    // Same rule as the delete command's enable check: only level-1 rows.
    if (!node || node->Rec<TFactOrgRec>().ALevel != 1)
        return;
    // Copied because the node is deleted below, while the INN is still needed inside the removal
    // call.
    const TFactOrgRec rec = node->Rec<TFactOrgRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить исполнителя %s\r\nиз перечня?"), {rec.AOrgPDName}))
        return;
    GuardGone(node, [&] { WorkContractors::Remove(Connection(), Scope(), rec.AOrgPDINN); });
    // The row leaves the tree only after the removal call for that INN.
    FVST2->Model()->DeleteNode(node);
}

void TdBuildFWorksForm::VST2DblClick() {
    const TFactOrgRec* rec = CurrFactOrgRec();
    if (!rec)
        return;
    // A double click on the add row starts adding; on any other row it opens that contractor.
    if (rec->ALevel == 2)
        actFactOrgInsExecute();
    else
        SetCurrFactOrg(*rec);
}

void TdBuildFWorksForm::VST2Click() {
    const TFactOrgRec* rec = CurrFactOrgRec();
    // A single click on the add row does nothing, so adding needs a double click.
    if (!rec || rec->ALevel == 2)
        return;
    // Copied so the INN compared afterwards does not depend on the row while the save prompt runs.
    const TFactOrgRec chosen = *rec;
    SetCurrFactOrg(chosen);
    // An equal INN means the switch happened or the contractor was already open. Otherwise the
    // prompt was cancelled and focus is moved back to the open contractor's row.
    if (FCurrFactOrg.AOrgPDINN == chosen.AOrgPDINN)
        return;
    // The switch was cancelled: the open contractor's row is highlighted again.
    for (TreeNode* n = FVST2->Model()->GetFirst(); n; n = FVST2->Model()->GetNext(n)) {
        const TFactOrgRec& r = n->Rec<TFactOrgRec>();
        // With no contractor open (empty INN), no row is refocused.
        if (r.ALevel < 2 && !FCurrFactOrg.AOrgPDINN.isEmpty() && r.AOrgPDINN == FCurrFactOrg.AOrgPDINN) {
            FVST2->SetFocusedCell(n, 0);
            return;
        }
    }
}

void TdBuildFWorksForm::SetCurrFactOrg(const TFactOrgRec& rec) {
    // Reopening the open contractor neither prompts nor reloads.
    if (rec.AOrgPDINN == FCurrFactOrg.AOrgPDINN)
        return;
    // Commits open cell edits first so UnSaved() counts them.
    EndCellEdits();
    if (UnSaved()) {
        switch (
            MsgYesNoCancelFmt(QStringLiteral("Сохранить изменения в отчете о выполненных работах?\r\n%s?"),
                              {BuildAddrText(FCurrBuild)})) {
        // Yes saves and then switches, and No switches without saving. Any other answer returns
        // with FCurrFactOrg unchanged, which VST2Click uses to detect a cancelled switch.
        case mrYes:
            Save();
            break;
        case mrNo:
            break;
        default:
            return;
        }
    }
    FCurrFactOrg = rec;
    // A record with an empty INN clears the works instead of loading them.
    if (FCurrFactOrg.AOrgPDINN.isEmpty()) {
        FLBFactOrg->setText(NoContractor);
        FWorks->Clear();
        return;
    }
    FLBFactOrg->setText(FCurrFactOrg.AOrgPDName);
    RefreshWorks();
}

void TdBuildFWorksForm::ResetContractor() {
    // Unlike SetCurrFactOrg, this clears without asking about unsaved changes.
    FCurrFactOrg = TFactOrgRec();
    FLBFactOrg->setText(NoContractor);
    FWorks->Clear();
}

// --- Works ---------------------------------------------------------------------------------------

void TdBuildFWorksForm::RefreshWorks() {
    // With no contractor open, FWorks is cleared instead of loaded.
    if (FCurrFactOrg.AOrgPDINN.isEmpty()) {
        FWorks->Clear();
        return;
    }
    // The contractor is set before Load, so the load reads that contractor's rows for Scope().
    FWorks->SetContractor(FCurrFactOrg.AOrgPDINN);
    FWorks->Load(Scope());
}

void TdBuildFWorksForm::SaveChanges() {
    FWorks->Save();
}

void TdBuildFWorksForm::RevertAll() {
    FWorks->Revert();
}
