#include "dBuildRates.h"

#include "BuildingRows.h"
#include "BulkFillDlg.h"
#include "CommandRules.h"

#include "DataMod.h"
#include "FacilityTree.h"
#include "Format.h"
#include "HSDialogs.h"
#include "NumberText.h"
#include "RateRec.h"
#include "RowTracking.h"
#include "SQLUtils.h"
#include "TypedNumber.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <functional>

namespace {

constexpr int ColTariff = 2;
const QColor GroupColor(234, 243, 251);

// Tariffs of the facilities of the catalogue (level 1 and below) for one organization and
// building; each facility gets the sum of the tariffs stored for it and for the facilities whose
// path holds its id as one of the comma-delimited path elements.
QString RatesQuery(const QString& orgInn, const QString& guid) {
    return Format(
        QStringLiteral("SELECT\r\n"
                       "FC.facility_id,\r\n"
                       "FC.facility_code,\r\n"
                       "FC.facility_name,\r\n"
                       "FC.facility_type,\r\n"
                       "FC.facility_ed,\r\n"
                       "IFNULL(SUM(T1.R1),0.0) AS R1,\r\n"
                       "FC.facility_level,\r\n"
                       "FC.wgroup\r\n"
                       "FROM Facilities FC LEFT OUTER JOIN (\r\n"
                       "SELECT\r\n"
                       "FC.facility_id,\r\n"
                       "RT.R1,\r\n"
                       "FC.facility_path\r\n"
                       "FROM Rates RT\r\n"
                       "INNER JOIN Facilities  FC ON (RT.facility_id = FC.facility_id)\r\n"
                       "WHERE RT.org_UO_inn = %s AND RT.HOUSEGUID = %s\r\n"
                       ") T1 ON  (T1.facility_path LIKE(CONCAT('%%,',FC.facility_id,',%%')))\r\n"
                       "WHERE FC.facility_level > 0\r\n"
                       "GROUP BY FC.facility_id, FC.facility_code, FC.facility_name, FC.facility_type, "
                       "FC.facility_level, FC.wgroup\r\n"
                       "ORDER BY FC.facility_id"),
        {StrToSQL(orgInn), StrToSQL(guid)});
}

} // namespace

TdBuildRatesForm::TdBuildRatesForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {{SaveCommand(),
                      CancelCommand(),
                      Separator(),
                      {"actApplyToBuilds", QStringLiteral("Применить к домам…"),
                       QStringLiteral("Применить тарифы этого дома к другим домам"), QStyle::SP_ArrowForward},
                      Separator(),
                      CloseCommand()},
                     false,
                     true},
                    parent) {
    setObjectName(QStringLiteral("dBuildRatesForm"));
    setWindowTitle(QStringLiteral("Размер платы (тарифы)"));

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 330, QStringLiteral("Услуга"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 70, QStringLiteral("Ед.изм."), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 100, QStringLiteral("Тариф (руб.)"), 7, VSTColumnOptions, Qt::AlignRight);
    Body()->addWidget(FVST1);

    TreeModel* model = FVST1->Model();
    model->OnGetText = [](const TreeNode& n, int column) -> QString {
        const auto& r = n.Rec<TRateRec>();
        switch (column) {
        case 0:
            return r.AFacCode + u' ' + r.AFacName;
        case 1:
            return r.AFacEd;
        default:
            return r.AR1.raw == 0 ? QString() : NumberDisplayText(r.AR1.toString());
        }
    };
    model->OnIsBold = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TRateRec>();
        return column == 0 ? r.AChanged : (column == ColTariff && r.AR1 != r.AOldR1);
    };
    model->OnGetBackground = [](const TreeNode& n, int) {
        return n.Rec<TRateRec>().AFacType == 0 ? GroupColor : QColor();
    };
    model->OnEditing = [](const TreeNode& n, int column) { return IsCellEditable(n, column); };
    model->OnNewText = [this](TreeNode& n, int, const QString& text) {
        auto& r = n.Rec<TRateRec>();
        r.AR1 = TypedAmount(text);
        r.AChanged = r.AR1 != r.AOldR1;
        if (r.AChanged)
            FUnSaved = true;
        UpdateGroupSums(&n);
    };
    FVST1->OnCreateEditor = [](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        if (!IsCellEditable(n, column))
            return nullptr;
        const auto& r = n.Rec<TRateRec>();
        return CreateFloatEditor(vtTabl, r.AR1.raw == 0 ? QString() : r.AR1.toString(), 3, 99999, 0);
    };
    VSTEditableCells(FVST1, IsCellEditable);

    BindCommand(
        Action("actApplyToBuilds"), [this] { actApplyToBuildsExecute(); },
        [this] { return HasBuilding() && FVST1->Model()->RootNodeCount() > 0; });

    Start();
}

TdBuildRatesForm::~TdBuildRatesForm() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

bool TdBuildRatesForm::IsCellEditable(const TreeNode& node, int column) {
    return column == ColTariff && node.Rec<TRateRec>().AFacType == 1;
}

void TdBuildRatesForm::RefreshData() {
    TreeModel* model = FVST1->Model();
    TreeUpdate update(model);
    model->Clear();
    FUnSaved = false;
    if (!HasBuilding())
        return;
    QSqlQuery q = TDM::current()->query(RatesQuery(OrgINN(), FCurrBuild.AHOUSEGUID));
    TreeNode* prev = nullptr;
    int prevDepth = 0;
    while (q.next()) {
        TRateRec r;
        r.AFacID = q.value(0).toInt();
        r.AFacCode = q.value(1).toString();
        r.AFacName = q.value(2).toString();
        r.AFacType = static_cast<quint16>(q.value(3).toUInt());
        r.AFacEd = q.value(4).toString();
        r.AR1 = StoredAmount(q.value(5));
        r.Accept();
        const int depth = q.value(6).toInt() - 1;
        prev = model->AddChild(CatalogueParent(prev, prevDepth, depth), std::move(r));
        prevDepth = depth;
    }
    model->ForEach([model](TreeNode& n) {
        if (n.ChildCount() > 0)
            model->SetExpanded(&n, true);
    });
}

void TdBuildRatesForm::UpdateGroupSums(TreeNode* node) {
    TreeModel* model = FVST1->Model();
    for (TreeNode* group = node->Parent(); group; group = group->Parent()) {
        Currency sum;
        for (int i = 0; i < group->ChildCount(); ++i)
            sum = sum + group->Child(i)->Rec<TRateRec>().AR1;
        group->Rec<TRateRec>().AR1 = sum;
        model->InvalidateNode(group);
    }
    model->InvalidateNode(node);
}

// A group's tariff is the sum of its rows', shown and stored alike.
void TdBuildRatesForm::SumGroups() {
    TreeModel* model = FVST1->Model();
    const std::function<void(TreeNode&)> sum = [&sum](TreeNode& n) {
        if (n.ChildCount() == 0)
            return;
        Currency shown, stored;
        for (int i = 0; i < n.ChildCount(); ++i) {
            sum(*n.Child(i));
            shown = shown + n.Child(i)->Rec<TRateRec>().AR1;
            stored = stored + n.Child(i)->Rec<TRateRec>().AOldR1;
        }
        n.Rec<TRateRec>().AR1 = shown;
        n.Rec<TRateRec>().AOldR1 = stored;
    };
    for (int i = 0; i < model->RootNodeCount(); ++i)
        sum(*model->RootNode(i));
    model->InvalidateAll();
}

void TdBuildRatesForm::SaveChanges() {
    const QString org = StrToSQL(OrgINN());
    const QString guid = StrToSQL(FCurrBuild.AHOUSEGUID);
    // The save loop takes a group's sum as stored when it passes the group, before the rows below
    // are written: afterwards, written or refused, the sums are set right.
    const auto resum = qScopeGuard([this] { SumGroups(); });
    SaveRows<TRateRec>(
        *FVST1->Model(),
        [&](TRateRec& r) {
            // One statement: a refused write leaves the stored tariff as it was.
            ExecSQLFmt(
                QStringLiteral("INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES (%s, %s, "
                               "%d, %s) ON DUPLICATE KEY UPDATE R1 = VALUES(R1);"),
                {org, guid, r.AFacID, r.AR1.toString()});
        },
        [](const TRateRec& r) { return r.AFacType == 1 && r.AChanged; }, TRowWrite::OneStatement);
}

void TdBuildRatesForm::actApplyToBuildsExecute() {
    if (!CheckSaved())
        return;
    // The stored tariffs: changes the user chose not to save are not applied.
    TBulkFillDlg::Open(
        this, TBulkFillDlg::TSetup::Apply(
                  BuildingRows::Tariffs(), OrgINN(), FCurrYear, QStringLiteral("Применить к домам: тарифы"),
                  FCurrBuild.AHOUSEGUID, FVST1, [](const TreeNode& n) -> std::optional<TStoredRow> {
                      const auto& r = n.Rec<TRateRec>();
                      if (r.AFacType != 1)
                          return std::nullopt;
                      return TStoredRow{r.AFacID, r.AFacCode + u' ' + r.AFacName, {r.AOldR1.toString()}, {}};
                  }));
}

void TdBuildRatesForm::RevertAll() {
    RevertRows<TRateRec>(*FVST1->Model());
    SumGroups();
}
