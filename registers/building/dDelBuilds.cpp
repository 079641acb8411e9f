#include "dDelBuilds.h"

#include "AddrImages.h"
#include "BuildRow.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "DelBuildRec.h"
#include "Format.h"
#include "HSDialogs.h"
#include "RowTracking.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "YearlyNote.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSqlQuery>

namespace {

constexpr int ColNote = 1;
constexpr int NoteMaxLength = 120;

TRegisterBars DelBuildsBars() {
    TCommandSpec note = NoteCommand();
    note.hint = QStringLiteral("Примечание");
    return {{AddCommand("actDelBuildIns", QStringLiteral("Добавить дом")),
             DeleteCommand("actDelBuildDel", QStringLiteral("Удалить дом")), Separator(), SaveCommand(),
             CancelCommand(), Separator(), note, Separator(), CloseCommand()},
            true,
            false};
}

} // namespace

TdDelBuildsForm::TdDelBuildsForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session), DelBuildsBars(), parent) {
    setObjectName(QStringLiteral("dDelBuildsForm"));
    setWindowTitle(QStringLiteral("Перечень домов, в отношении которых договора были расторгнуты"));
    // A register of the organization: the save question names no building.
    FSaveQuestion = QStringLiteral("Сохранить изменения?");

    FVST1 = new TVSTree(this);
    // Typing finds a row by any of its cells.
    FVST1->SetSearchAllColumns(true);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetDefaultRowHeight(20);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 300, QStringLiteral("Адрес"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 300, QStringLiteral("Причина расторжения договора"), 7, VSTColumnOptions,
                 Qt::AlignLeft);
    Body()->addWidget(FVST1);

    TreeModel* model = FVST1->Model();
    model->OnGetText = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TDelBuildRec>();
        return column == 0 ? BuildAddrText(r.ABuild) : r.ANote;
    };
    model->OnGetIcon = [](const TreeNode&, int column) { return column == 0 ? AddrImage(3) : QIcon(); };
    model->OnIsBold = [](const TreeNode& n, int column) {
        return column == ColNote && n.Rec<TDelBuildRec>().AChanged;
    };
    model->OnEditing = [](const TreeNode&, int column) { return column == ColNote; };
    model->OnNewText = [this](TreeNode& n, int column, const QString& text) {
        if (column != ColNote)
            return;
        auto& r = n.Rec<TDelBuildRec>();
        r.ANote = text;
        r.AChanged = r.ANote != r.AOldNote;
        if (r.AChanged)
            FUnSaved = true;
    };
    FVST1->OnCreateEditor = [](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        if (column != ColNote)
            return nullptr;
        return CreateTextEditor(vtTabl, n.Rec<TDelBuildRec>().ANote, NoteMaxLength);
    };
    FVST1->OnAfterCellPaint = [](QPainter* painter, const TreeNode&, int column, const QRect& rect) {
        if (column == ColNote)
            DrawBottomDots(painter, rect);
    };
    connect(FVST1, &TVSTree::focusChanged, this,
            [this](TreeNode* node, int column) { VSTFocusEdit(FVST1, node, column); });
    connect(FVST1, &TVSTree::scrolled, this, [this] { EndCellEdit(FVST1); });

    BindCommand(Action("actDelBuildIns"), [this] { actDelBuildInsExecute(); });
    BindCommand(
        Action("actDelBuildDel"), [this] { actDelBuildDelExecute(); },
        [this] { return CurrDelBuildRec() != nullptr; });
    BindCommand(Action("actNote"), [this] { EditYearlyNote(TRepNote::DelBuilds, FCurrYear, OrgINN()); });

    VSTContextMenu(FVST1, QStringLiteral("pmDelBuilds"),
                   {Action("actDelBuildIns"), Action("actDelBuildDel"), nullptr, actSave(), actCancel()});

    Start();
}

TdDelBuildsForm::~TdDelBuildsForm() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

TDelBuildRec* TdDelBuildsForm::CurrDelBuildRec() const {
    TreeNode* n = FVST1->GetFirstSelected();
    return n ? &n->Rec<TDelBuildRec>() : nullptr;
}

void TdDelBuildsForm::RefreshData() {
    FUnSaved = false;
    if (OrgINN().isEmpty())
        return;
    TreeModel* model = FVST1->Model();
    TreeUpdate update(model);
    model->Clear();
    QSqlQuery q = TDM::current()->query(
        Format(QStringLiteral("SELECT\r\n") + BuildRowColumns() +
                   QStringLiteral(",\r\n"
                                  "DB.del_note\r\n"
                                  "FROM Buildings BL\r\n") +
                   ShownRows::TerminatedJoin() +
                   QStringLiteral("\r\nWHERE DB.org_UO_INN = %s\r\n"
                                  "AND year = %d\r\n"
                                  "ORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build"),
               {StrToSQL(OrgINN()), FCurrYear}));
    while (q.next()) {
        TDelBuildRec r;
        r.ABuild = ReadBuildRow(q, 0, 1);
        r.ANote = q.value(7).toString();
        r.AOldNote = r.ANote;
        model->AddChild(nullptr, std::move(r));
    }
}

void TdDelBuildsForm::actDelBuildInsExecute() {
    if (!FSession.selectBuilding)
        return;
    TBuildRec build;
    if (!FSession.selectBuilding(build))
        return;
    TreeModel* model = FVST1->Model();
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        if (n->Rec<TDelBuildRec>().ABuild.AHOUSEGUID == build.AHOUSEGUID) {
            FVST1->SetFocusedCell(n, 0);
            FVST1->ScrollIntoView(n);
            return;
        }
    }
    ExecSQLScript(
        MakeInsertSQL(QStringLiteral("Del_builds"), {build.AHOUSEGUID, OrgINN(), FCurrYear},
                      {QStringLiteral("HOUSEGUID"), QStringLiteral("org_UO_inn"), QStringLiteral("year")}));
    TDelBuildRec r;
    r.ABuild = build;
    r.ABuild.ALevel = 1;
    TreeNode* n = model->AddChild(nullptr, std::move(r));
    FVST1->SetFocusedCell(n, 0);
    FVST1->ScrollIntoView(n);
}

void TdDelBuildsForm::actDelBuildDelExecute() {
    TreeNode* n = FVST1->GetFirstSelected();
    if (!n)
        return;
    const TBuildRec build = n->Rec<TDelBuildRec>().ABuild;
    if (!MsgConfirmFmt(QStringLiteral("Удалить здание %s\r\nиз списка обслуживаемых домов?"),
                       {BuildAddrText(build)}))
        return;
    ExecExpectingRow(
        Format(
            QStringLiteral("DELETE FROM Del_builds WHERE HOUSEGUID = %s AND year = %d AND org_UO_inn = %s"),
            {StrToSQL(build.AHOUSEGUID), FCurrYear, StrToSQL(OrgINN())}),
        n);
    if (FVST1->IsEditing())
        FVST1->CancelEditNode();
    FVST1->Model()->DeleteNode(n);
}

void TdDelBuildsForm::SaveChanges() {
    SaveRows<TDelBuildRec>(
        *FVST1->Model(),
        [this](TDelBuildRec& r) {
            ExecSQLExpectRow(Format(
                QStringLiteral("UPDATE Del_builds SET del_note = %s WHERE year = %d AND org_UO_inn = %s AND "
                               "HOUSEGUID = %s "),
                {StrToSQL(r.ANote), FCurrYear, StrToSQL(OrgINN()), StrToSQL(r.ABuild.AHOUSEGUID)}));
        },
        [](const TDelBuildRec& r) { return bool(r.AChanged); }, TRowWrite::OneStatement);
}

void TdDelBuildsForm::RevertAll() {
    RevertRows<TDelBuildRec>(*FVST1->Model());
}
