#include "dPurRes.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "DateText.h"
#include "Format.h"
#include "HSDialogs.h"
#include "InspectorImages.h"
#include "NumberText.h"
#include "PurResRec.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "TypedNumber.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "ePurRes.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

QString AmountText(Currency amount) {
    if (amount.raw == 0)
        return {};
    return QLocale().toString(amount.toDouble(), 'f', 2);
}

TRegisterBars PurResBars() {
    return {{AddCommand("actPurResIns", QStringLiteral("Добавить запись")),
             EditCommand("actPurResEdt", QStringLiteral("Изменить запись")),
             DeleteCommand("actPurResDel", QStringLiteral("Удалить запись")), Separator(), CloseCommand()},
            true,
            false};
}

} // namespace

TdPurResForm::TdPurResForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session), PurResBars(), parent) {
    setObjectName(QStringLiteral("dPurResForm"));
    setWindowTitle(QStringLiteral("Документы"));

    auto* splitter = new QSplitter(this);
    FVST2 = new TVSTree(splitter);
    FVST2->setObjectName(QStringLiteral("VST2"));
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST2->setItemsExpandable(false);
    AddVSTColumn(FVST2, 250, QStringLiteral("Раздел"), 7, VSTColumnOptions, Qt::AlignLeft);
    FVST2->Model()->OnGetText = [](const TreeNode& n, int) { return n.Rec<TComResRec>().ACResName; };
    FVST2->Model()->OnGetIcon = [](const TreeNode&, int) { return InspectorImage(3); };

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    FLbResName = new QLabel(right);
    FLbResName->setObjectName(QStringLiteral("lbResName"));
    FLbResName->setAutoFillBackground(true);
    QPalette white = FLbResName->palette();
    white.setColor(QPalette::Window, Qt::white);
    FLbResName->setPalette(white);
    FLbResName->setContentsMargins(6, 4, 6, 4);
    rightLayout->addWidget(FLbResName);
    FVST1 = new TVSTree(right);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AddVSTColumn(FVST1, 260, QStringLiteral("Поставщик"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 160, QStringLiteral("Номер договора"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 70, QStringLiteral("Начало действия"), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 70, QStringLiteral("Окончание действия"), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 80, QStringLiteral("Ед. изм."), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 80, QStringLiteral("Тариф, руб."), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 90, QStringLiteral("Объем"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 300,
                 QStringLiteral("Реквизиты нормативно-правовых актов, которыми установлены тарифы"), 7,
                 VSTColumnOptions, Qt::AlignLeft);
    FVST1->Model()->OnGetText = [](const TreeNode& n, int column) {
        return PurResText(n.Rec<TPurResRec>(), column);
    };
    rightLayout->addWidget(FVST1);
    splitter->setStretchFactor(1, 1);
    Body()->addWidget(splitter);

    connect(FVST2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { FilterByResource(); });
    connect(FVST1, &QAbstractItemView::doubleClicked, this, [this] {
        if (CurrPurResRec())
            RunCommand([this] { actEdtExecute(); });
    });
    BindCommand(
        Action("actPurResIns"), [this] { actInsExecute(); }, [this] { return CurrComResRec() != nullptr; });
    BindCommand(
        Action("actPurResEdt"), [this] { actEdtExecute(); }, [this] { return CurrPurResRec() != nullptr; });
    BindCommand(
        Action("actPurResDel"), [this] { actDelExecute(); }, [this] { return CurrPurResRec() != nullptr; });

    VSTContextMenu(FVST1, QStringLiteral("pmPurRes"),
                   {Action("actPurResIns"), Action("actPurResEdt"), Action("actPurResDel")});

    LoadResources();
    Start();
}

TdPurResForm::~TdPurResForm() {
    // The grids' handlers use the window: the grids go first.
    delete FVST1;
    delete FVST2;
}

QString TdPurResForm::PurResText(const TPurResRec& r, int column) {
    switch (column) {
    case 0:
        return r.AOrgSPName;
    case 1:
        return r.ADocNum;
    case 2:
        return LocaleDateText(r.ABDate);
    case 3:
        return LocaleDateText(r.AEDate);
    case 4:
        return r.ACRes.ACResEd;
    case 5:
        return AmountText(r.APResPrice);
    case 6:
        return AmountText(r.APResVolume);
    case 7:
        return r.AActRecv;
    }
    return {};
}

const TComResRec* TdPurResForm::CurrComResRec() const {
    TreeNode* n = FVST2->GetFirstSelected();
    return n ? &n->Rec<TComResRec>() : nullptr;
}

TPurResRec* TdPurResForm::CurrPurResRec() const {
    TreeNode* n = FVST1->GetFirstSelected();
    return n ? &n->Rec<TPurResRec>() : nullptr;
}

void TdPurResForm::LoadResources() {
    QSqlQuery q = TDM::current()->query(QStringLiteral("SELECT\r\n"
                                                       "CR.cres_id,\r\n"
                                                       "CR.cres_name,\r\n"
                                                       "CR.cres_ed\r\n"
                                                       "FROM Com_resources CR"));
    TreeModel* model = FVST2->Model();
    TreeUpdate update(model);
    while (q.next())
        model->AddChild(nullptr,
                        TComResRec{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
}

void TdPurResForm::RefreshData() {
    TreeModel* model = FVST1->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        QSqlQuery q =
            TDM::current()->query(Format(QStringLiteral("SELECT\r\n"
                                                        "PR.pres_id,\r\n"
                                                        "PR.org_SP_inn,\r\n"
                                                        "OG.org_name,\r\n"
                                                        "PR.doc_num,\r\n"
                                                        "PR.bdate,\r\n"
                                                        "PR.edate,\r\n"
                                                        "CR.cres_id,\r\n"
                                                        "CR.cres_name,\r\n"
                                                        "CR.cres_ed,\r\n"
                                                        "PR.pres_price,\r\n"
                                                        "PR.pres_volume,\r\n"
                                                        "PR.act_recv\r\n"
                                                        "FROM Pur_resources PR\r\n") +
                                             ShownRows::PurchasesJoin() + QStringLiteral("\r\nWHERE ") +
                                             ShownRows::PurchasesOfYear(FCurrYear) +
                                             QStringLiteral(" AND PR.org_UO_inn = %s\r\n"
                                                            "ORDER BY OG.org_name"),
                                         {StrToSQL(OrgINN())}));
        while (q.next()) {
            TPurResRec r;
            r.APResID = q.value(0).toInt();
            r.AOrgSPINN = q.value(1).toString();
            r.AOrgSPName = q.value(2).toString();
            r.ADocNum = q.value(3).toString();
            r.ABDate = VarToDateDef(q.value(4));
            r.AEDate = VarToDateDef(q.value(5));
            r.ACRes = {q.value(6).toInt(), q.value(7).toString(), q.value(8).toString()};
            r.APResPrice = StoredAmount(q.value(9));
            r.APResVolume = StoredAmount(q.value(10));
            r.AActRecv = q.value(11).toString();
            TreeNode* n = model->AddChild(nullptr, std::move(r));
            model->SetHidden(n, true);
        }
    }
    FilterByResource();
}

void TdPurResForm::FilterByResource() {
    const TComResRec* res = CurrComResRec();
    if (!res)
        return;
    FLbResName->setText(res->ACResName);
    VSTClearSelection(FVST1);
    TreeModel* model = FVST1->Model();
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n))
        model->SetHidden(n, n->Rec<TPurResRec>().ACRes.ACResID != res->ACResID);
}

void TdPurResForm::actInsExecute() {
    const TComResRec* res = CurrComResRec();
    if (!res)
        return;
    TPurResRec r;
    r.ACRes = *res;
    r.ABDate = QDateTime(QDate(FCurrYear, 1, 1), QTime(0, 0));
    r.AEDate = QDateTime(QDate(FCurrYear, 12, 31), QTime(0, 0));
    if (!EditPurRes(r, amIns, OrgINN()))
        return;
    TreeNode* n = FVST1->Model()->AddChild(nullptr, std::move(r));
    FVST1->SetFocusedCell(n, 0);
    FVST1->ScrollIntoView(n);
}

void TdPurResForm::actEdtExecute() {
    TreeNode* n = FVST1->GetFirstSelected();
    if (!n)
        return;
    if (GuardGone(n, [&] { return EditPurRes(n->Rec<TPurResRec>(), amEdt, OrgINN()); }))
        FVST1->Model()->InvalidateNode(n);
}

void TdPurResForm::actDelExecute() {
    TreeNode* n = FVST1->GetFirstSelected();
    if (!n)
        return;
    if (!MsgConfirm(QStringLiteral("Удалить запись?"), nullptr, 12, -10))
        return;
    ExecExpectingRow(
        Format(QStringLiteral("DELETE FROM Pur_resources WHERE pres_id = %d AND org_UO_inn = %s"),
               {n->Rec<TPurResRec>().APResID, StrToSQL(OrgINN())}),
        n);
    FVST1->Model()->DeleteNode(n);
}
