#include "dBuildRedFees.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "DateText.h"
#include "Format.h"
#include "HSDialogs.h"
#include "InspectorImages.h"
#include "RedFeesRec.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "YearlyNote.h"
#include "eRedFees.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

TRegisterBars RedFeesBars() {
    TCommandSpec note = NoteCommand();
    note.hint = QStringLiteral("Примечания");
    return {{AddCommand("actRefFeesIns", QStringLiteral("Добавить документ")),
             EditCommand("actRedFeesEdt", QStringLiteral("Изменить запись")),
             DeleteCommand("actRedFeesDel", QStringLiteral("Удалить документ")), Separator(), note,
             Separator(), CloseCommand()},
            true,
            true};
}

QString DateText(const QDateTime& date) {
    return date.isNull() ? QString() : date.date().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

TdBuildRedFeesForm::TdBuildRedFeesForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session), RedFeesBars(), parent) {
    setObjectName(QStringLiteral("dBuildRedFeesForm"));
    setWindowTitle(QStringLiteral("Случаи снижения платы"));

    auto* splitter = new QSplitter(this);
    FVST2 = new TVSTree(splitter);
    FVST2->setObjectName(QStringLiteral("VST2"));
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST2->setItemsExpandable(false);
    FVST2->setFixedWidth(271);
    AddVSTColumn(FVST2, 271, QStringLiteral("Услуга"), 7, VSTColumnOptions, Qt::AlignLeft);
    FVST2->Model()->OnGetText = [](const TreeNode& n, int) { return n.Rec<TServiceRec>().AServName; };
    FVST2->Model()->OnGetIcon = [](const TreeNode& n, int) {
        return InspectorImage(n.Rec<TServiceRec>().ALevel == 0 ? 3 : 0);
    };

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    FLbRFServ = new QLabel(right);
    FLbRFServ->setObjectName(QStringLiteral("lbRFServ"));
    FLbRFServ->setAutoFillBackground(true);
    QPalette white = FLbRFServ->palette();
    white.setColor(QPalette::Window, Qt::white);
    FLbRFServ->setPalette(white);
    QFont bold = FLbRFServ->font();
    bold.setBold(true);
    FLbRFServ->setFont(bold);
    FLbRFServ->setContentsMargins(6, 4, 6, 4);
    rightLayout->addWidget(FLbRFServ);
    FVST1 = new TVSTree(right);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetDefaultRowHeight(20);
    FVST1->SetGridLines(true);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AddVSTColumn(FVST1, 80, QStringLiteral("№ заявления"), 7, VSTFixedColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 90, QStringLiteral("Дата заявления"), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 80, QStringLiteral("№ акта"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 90, QStringLiteral("Дата акта"), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 80, QStringLiteral("Количество дней отклонения качества услуги"), 7, VSTColumnOptions,
                 Qt::AlignRight);
    AddVSTColumn(FVST1, 90, QStringLiteral("Дата устранения"), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 90, QStringLiteral("Заявитель"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 200, QStringLiteral("Причина недопоставки услуги"), 7, VSTColumnOptions,
                 Qt::AlignLeft);
    FVST1->Model()->OnGetText = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TRedFeesRec>();
        switch (column) {
        case 0:
            return QString::number(r.ARegNum);
        case 1:
            return DateText(r.ARegDate);
        case 2:
            return r.AActNum;
        case 3:
            return DateText(r.AActDate);
        case 4:
            return QString::number(r.ACntDays);
        case 5:
            return DateText(r.AElimDate);
        case 6:
            return r.AAGrName;
        case 7:
            return r.ACauseNote;
        }
        return QString();
    };
    rightLayout->addWidget(FVST1);
    splitter->setStretchFactor(1, 1);
    Body()->addWidget(splitter);

    connect(FVST2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { FilterByService(); });
    connect(FVST1, &QAbstractItemView::doubleClicked, this, [this] {
        if (CurrRedFeesRec())
            RunCommand([this] { actEdtExecute(); });
    });
    BindCommand(
        Action("actRefFeesIns"), [this] { actInsExecute(); },
        [this] {
            const TServiceRec* s = CurrRedFeesServRec();
            return HasBuilding() && s && s->ALevel == 1;
        });
    BindCommand(
        Action("actRedFeesEdt"), [this] { actEdtExecute(); }, [this] { return CurrRedFeesRec() != nullptr; });
    BindCommand(
        Action("actRedFeesDel"), [this] { actDelExecute(); }, [this] { return CurrRedFeesRec() != nullptr; });
    BindCommand(Action("actNote"), [this] { EditYearlyNote(TRepNote::RedFees, FCurrYear, OrgINN()); });

    VSTContextMenu(FVST1, QStringLiteral("pmRedFees"),
                   {Action("actRefFeesIns"), Action("actRedFeesEdt"), Action("actRedFeesDel")});

    LoadServices();
    Start();
}

TdBuildRedFeesForm::~TdBuildRedFeesForm() {
    // The grids' handlers use the window: the grids go first.
    delete FVST1;
    delete FVST2;
}

const TServiceRec* TdBuildRedFeesForm::CurrRedFeesServRec() const {
    TreeNode* n = FVST2->GetFirstSelected();
    return n ? &n->Rec<TServiceRec>() : nullptr;
}

TRedFeesRec* TdBuildRedFeesForm::CurrRedFeesRec() const {
    TreeNode* n = FVST1->GetFirstSelected();
    return n ? &n->Rec<TRedFeesRec>() : nullptr;
}

int TdBuildRedFeesForm::NextRegNum(const QString& orgINN) {
    return GetSQLIntFmt(
               QStringLiteral("SELECT COALESCE(MAX(reg_num), 0) FROM Reduced_fees WHERE org_UO_inn = %s"),
               {StrToSQL(orgINN)}) +
           1;
}

// Both groups with their services in one statement; groups stay expanded.
void TdBuildRedFeesForm::LoadServices() {
    QSqlQuery q =
        TDM::current()->query(QStringLiteral("SELECT\r\n"
                                             "SG.sgroup_id,\r\n"
                                             "SG.sgroup_name,\r\n"
                                             "SV.serv_id,\r\n"
                                             "SV.serv_name\r\n"
                                             "FROM Serv_groups SG\r\n"
                                             "LEFT JOIN Services SV ON (SV.sgroup_id = SG.sgroup_id)\r\n"
                                             "WHERE SG.sgroup_id IN(1,2)\r\n"
                                             "ORDER BY SG.sgroup_id, SV.serv_id"));
    TreeModel* model = FVST2->Model();
    TreeUpdate update(model);
    TreeNode* group = nullptr;
    qint32 groupID = -1;
    while (q.next()) {
        if (!group || q.value(0).toInt() != groupID) {
            groupID = q.value(0).toInt();
            group = model->AddChild(nullptr, TServiceRec{0, groupID, 0, q.value(1).toString()});
            model->SetExpanded(group, true);
        }
        if (!q.value(2).isNull())
            model->AddChild(group, TServiceRec{1, groupID, q.value(2).toInt(), q.value(3).toString()});
    }
}

void TdBuildRedFeesForm::RefreshData() {
    if (!HasBuilding())
        return;
    TreeModel* model = FVST1->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        QSqlQuery q = TDM::current()->query(Format(QStringLiteral("SELECT\r\n"
                                                                  "RF.reg_num,\r\n"
                                                                  "RF.reg_date,\r\n"
                                                                  "RF.act_num,\r\n"
                                                                  "RF.act_date,\r\n"
                                                                  "RF.count_days,\r\n"
                                                                  "RF.elim_date,\r\n"
                                                                  "RF.agroup_id,\r\n"
                                                                  "AP.agroup_name,\r\n"
                                                                  "RF.serv_id,\r\n"
                                                                  "RF.cause_note\r\n"
                                                                  "FROM Reduced_fees RF\r\n") +
                                                       ShownRows::FeeCasesJoin() +
                                                       QStringLiteral("\r\nWHERE RF.org_UO_inn = %s AND ") +
                                                       ShownRows::FeeCasesOfYear(FCurrYear) +
                                                       QStringLiteral(" AND (RF.HOUSEGUID = %s)\r\n"
                                                                      "ORDER BY RF.act_num DESC"),
                                                   {StrToSQL(OrgINN()), StrToSQL(FCurrBuild.AHOUSEGUID)}));
        while (q.next()) {
            TRedFeesRec r;
            r.ARegNum = q.value(0).toInt();
            r.ARegDate = VarToDateDef(q.value(1));
            r.AActNum = q.value(2).toString();
            r.AActDate = VarToDateDef(q.value(3));
            r.ACntDays = q.value(4).toInt();
            r.AElimDate = VarToDateDef(q.value(5));
            r.AAGrID = q.value(6).toInt();
            r.AAGrName = q.value(7).toString();
            r.AServID = q.value(8).toInt();
            r.ACauseNote = q.value(9).toString();
            TreeNode* n = model->AddChild(nullptr, std::move(r));
            model->SetHidden(n, true);
        }
    }
    FilterByService();
}

void TdBuildRedFeesForm::FilterByService() {
    const TServiceRec* s = CurrRedFeesServRec();
    FLbRFServ->setText(s && s->ALevel == 1 ? s->AServName : QString());
    if (!s)
        return;
    VSTClearSelection(FVST1);
    TreeModel* model = FVST1->Model();
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n))
        model->SetHidden(n, n->Rec<TRedFeesRec>().AServID != s->AServID);
}

void TdBuildRedFeesForm::actInsExecute() {
    const TServiceRec* s = CurrRedFeesServRec();
    if (!s || s->ALevel != 1 || !HasBuilding())
        return;
    TRedFeesRec r;
    r.ARegNum = NextRegNum(OrgINN());
    r.ARegDate = GetSQLDate(QStringLiteral("SELECT CURDATE()"));
    r.AActNum = QString::number(r.ARegNum);
    r.AActDate = r.ARegDate;
    r.AElimDate = r.ARegDate;
    r.ACntDays = 1;
    r.AServID = s->AServID;
    r.AAGrID = 1;
    if (!EditRedFees(r, amIns, OrgINN(), FCurrBuild.AHOUSEGUID))
        return;
    FVST1->setFocus();
    TreeModel* model = FVST1->Model();
    TreeNode* n = model->GetFirst() ? model->InsertNode(model->GetFirst(), amInsertBefore, std::move(r))
                                    : model->AddChild(nullptr, std::move(r));
    FVST1->SetFocusedCell(n, 0);
    FVST1->ScrollIntoView(n);
}

void TdBuildRedFeesForm::actEdtExecute() {
    TreeNode* n = FVST1->GetFirstSelected();
    if (!n)
        return;
    if (GuardGone(n,
                  [&] { return EditRedFees(n->Rec<TRedFeesRec>(), amEdt, OrgINN(), FCurrBuild.AHOUSEGUID); }))
        FVST1->Model()->InvalidateNode(n);
}

void TdBuildRedFeesForm::actDelExecute() {
    TreeNode* n = FVST1->GetFirstSelected();
    if (!n)
        return;
    const int regNum = n->Rec<TRedFeesRec>().ARegNum;
    if (!MsgConfirmFmt(QStringLiteral("Удалить запись № %d"), {regNum}))
        return;
    // By the case's key: a case whose date was moved to another year is still deleted.
    ExecExpectingRow(
        Format(QStringLiteral(
                   "DELETE FROM Reduced_fees WHERE HOUSEGUID = %s AND org_UO_inn = %s AND reg_num = %d"),
               {StrToSQL(FCurrBuild.AHOUSEGUID), StrToSQL(OrgINN()), regNum}),
        n);
    FVST1->Model()->DeleteNode(n);
}
