#include "dBuildPWorks.h"

#include "BuildSelection.h"
#include "BuildingRows.h"
#include "BulkFillDlg.h"

#include "CommandRules.h"
#include "DataMod.h"
#include "FacilityColors.h"
#include "FacilityTree.h"
#include "Format.h"
#include "LazyTreeModel.h"
#include "PlanWorkRec.h"
#include "RowTracking.h"
#include "SQLUtils.h"
#include "ShownRows.h"
#include "TypedNumber.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "WorkTexts.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QSqlQuery>

#include <vector>

namespace {

constexpr int ColVolume = 2;
constexpr int ColPeriodicity = 4;
const QColor UnplannedColor(248, 248, 248);
const QColor UnplannedText(128, 128, 128);

} // namespace

TdBuildPWorksForm::TdBuildPWorksForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(
          std::move(session),
          {{SaveCommand(), CancelCommand(), Separator(),
            ActionsMenu({{"actSetOptPP", QStringLiteral("Установить рекомендуемую периодичность"),
                          QStringLiteral("Установить рекомендуемую периодичность"), QStyle::SP_ArrowForward},
                         {"actCarryForward", QStringLiteral("Перенести из прошлого года"),
                          QStringLiteral("Перенести план прошлого года в этот год"), QStyle::SP_ArrowRight}}),
            Separator(), CloseCommand()},
           true,
           true},
          parent) {
    setObjectName(QStringLiteral("dBuildPWorksForm"));
    setWindowTitle(QStringLiteral("Планы мероприятий"));

    // A facility that takes measures shows its expand button even while it has none; the measures
    // come with the catalogue, so expanding loads nothing.
    auto* lazy = new TLazyTreeModel;
    lazy->OnHasChildren = [](const TreeNode& n) {
        const auto& r = n.Rec<TPlanWorkRec>();
        return !r.IsMeasure() && r.AFacType == 1;
    };
    lazy->OnInitChildren = [](TreeNode&) {};
    FVST1 = new TVSTree(this, lazy);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->SetDefaultRowHeight(20);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 330, QStringLiteral("Услуга, мероприятие"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 100, QStringLiteral("Ед.изм."), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 140, QStringLiteral("Плановый объем"), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 110, QStringLiteral("Рекоменд. периодичность (раз в год)"), 7, VSTColumnOptions,
                 Qt::AlignHCenter);
    AddVSTColumn(FVST1, 110, QStringLiteral("План. периодичность (раз в год)"), 7, VSTColumnOptions,
                 Qt::AlignHCenter);
    Body()->addWidget(FVST1);

    TreeModel* model = FVST1->Model();
    model->OnGetText = [](const TreeNode& n, int column) -> QString {
        const auto& r = n.Rec<TPlanWorkRec>();
        if (!r.IsMeasure())
            return column == 0 ? r.AFacCode + u' ' + r.AFacName : QString();
        switch (column) {
        case 0:
            return r.AMeasName;
        case 1:
            return r.AMeasED1;
        case ColVolume:
            return PlanVolumeText(r.APV);
        case 3:
            return PeriodicityText(r.APPOpt);
        default:
            return PeriodicityText(r.APP);
        }
    };
    model->OnIsBold = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TPlanWorkRec>();
        switch (column) {
        case 0:
            return r.AChanged;
        case ColVolume:
            return r.APV != r.AOldPV;
        case ColPeriodicity:
            return r.APP != r.AOldPP;
        default:
            return false;
        }
    };
    model->OnGetBackground = [](const TreeNode& n, int) {
        const auto& r = n.Rec<TPlanWorkRec>();
        if (!r.IsMeasure())
            return FacilityColor;
        return r.APP == 0 && r.APV.raw == 0 ? UnplannedColor : QColor();
    };
    model->OnGetTextColor = [this](const TreeNode& n, int column) {
        const auto& r = n.Rec<TPlanWorkRec>();
        if (!r.IsMeasure() ||
            (FVST1->IsSelected(&n) && FVST1->FocusedNode() == &n && FVST1->FocusedColumn() == column))
            return QColor();
        if (r.APP == 0 && r.APV.raw == 0)
            return UnplannedText;
        if (r.AWGroup == QLatin1String("1"))
            return Group1Text;
        if (r.AWGroup == QLatin1String("2"))
            return Group2Text;
        return QColor();
    };
    model->OnEditing = [](const TreeNode& n, int column) { return IsCellEditable(n, column); };
    model->OnNewText = [this](TreeNode& n, int column, const QString& text) {
        auto& r = n.Rec<TPlanWorkRec>();
        if (column == ColVolume)
            r.APV = TypedAmount(text);
        else if (column == ColPeriodicity)
            r.APP = TypedWholeNumber(text);
        r.AChanged = r.Differs();
        if (r.AChanged)
            FUnSaved = true;
        FVST1->Model()->InvalidateNode(&n);
    };
    FVST1->OnCreateEditor = [](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        if (!IsCellEditable(n, column))
            return nullptr;
        const auto& r = n.Rec<TPlanWorkRec>();
        if (column == ColVolume)
            return CreateFloatEditor(vtTabl, r.APV.toString(), 2, 10000000, -1);
        return CreateIntEditor(vtTabl, QString::number(r.APP), 366, 0);
    };
    VSTEditableCells(FVST1, IsCellEditable);

    QAction* setOptPP = Action("actSetOptPP");
    BindCommand(
        setOptPP, [this] { actSetOptPPExecute(); }, [this] { return FVST1->Model()->RootNodeCount() > 0; });
    BindCommand(
        Action("actCarryForward"), [this] { actCarryForwardExecute(); },
        [this] { return HasBuilding() && FCurrYear > 0; });
    FPmPlanWorks = new QMenu(this);
    FPmPlanWorks->setObjectName(QStringLiteral("pmPlanWorks"));
    FPmPlanWorks->addAction(setOptPP);
    FVST1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FVST1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        CommandRules::instance().evaluate();
        FPmPlanWorks->popup(FVST1->viewport()->mapToGlobal(pos));
    });

    Start();
}

TdBuildPWorksForm::~TdBuildPWorksForm() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

bool TdBuildPWorksForm::IsCellEditable(const TreeNode& node, int column) {
    const auto& r = node.Rec<TPlanWorkRec>();
    if (!r.IsMeasure())
        return false;
    return column == ColVolume || (column == ColPeriodicity && (r.APPOpt != 0 || r.APP != 0));
}

QString TdBuildPWorksForm::FacilitiesQuery() {
    return QStringLiteral("SELECT\r\n"
                          "FC.facility_id,\r\n"
                          "FC.facility_code,\r\n"
                          "FC.facility_name,\r\n"
                          "FC.facility_type,\r\n"
                          "FC.facility_level,\r\n"
                          "FC.wgroup\r\n"
                          "FROM Facilities FC\r\n"
                          "WHERE ") +
           ShownRows::Facilities() + QStringLiteral("\r\nORDER BY FC.facility_id");
}

QString TdBuildPWorksForm::PlanQuery(int year, const QString& orgInn, const QString& guid) {
    return Format(QStringLiteral("SELECT\r\n"
                                 "FC.facility_id,\r\n"
                                 "FC.facility_code,\r\n"
                                 "FC.facility_name,\r\n"
                                 "FC.facility_type,\r\n"
                                 "FC.facility_level,\r\n"
                                 "FC.wgroup,\r\n"
                                 "MS.measure_id, MS.measure_name, \r\n"
                                 "MS.measure_ed, MS.measure_ed_2, MS.PP_opt, \r\n"
                                 "IFNULL(T1.PP,0) AS PP,\r\n"
                                 "IFNULL(T1.PV,0.0) AS PV\r\n"
                                 "FROM Facilities FC\r\n"
                                 "LEFT OUTER JOIN Measures MS ON (MS.facility_id = FC.facility_id)\r\n"
                                 "LEFT OUTER JOIN  (\r\n"
                                 "SELECT\r\n"
                                 "PW.PP,\r\n"
                                 "PW.PV,\r\n"
                                 "PW.measure_id\r\n"
                                 "FROM Plan_works PW\r\n"
                                 "WHERE PW.year = %d AND PW.org_UO_inn = %s AND PW.HOUSEGUID = %s\r\n"
                                 ") T1 ON (MS.measure_id = T1.measure_id)\r\n"
                                 "WHERE ") +
                      ShownRows::Facilities() +
                      QStringLiteral("\r\nORDER BY FC.facility_id, MS.measure_ord, MS.measure_name"),
                  {year, StrToSQL(orgInn), StrToSQL(guid)});
}

void TdBuildPWorksForm::RefreshData() {
    if (edYear()->count() == 0 || !HasBuilding())
        return;
    TreeModel* model = FVST1->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        LoadFacilities();
    }
    FUnSaved = false;
}

// The catalogue with the measures of every facility and the plan, read by one statement: a
// facility's row comes once per measure (once with no measure when it has none), and its measures
// follow it, before its sub-facilities.
void TdBuildPWorksForm::LoadFacilities() {
    TreeModel* model = FVST1->Model();
    QSqlQuery q = TDM::current()->query(PlanQuery(FCurrYear, OrgINN(), FCurrBuild.AHOUSEGUID));
    TreeNode* facility = nullptr;
    int depth = 0;
    while (q.next()) {
        const qint32 facilityId = q.value(0).toInt();
        if (!facility || facility->Rec<TPlanWorkRec>().AFacID != facilityId) {
            TPlanWorkRec r;
            r.ALevel = 1;
            r.AFacID = facilityId;
            r.AFacCode = q.value(1).toString();
            r.AFacName = q.value(2).toString();
            r.AFacType = static_cast<quint16>(q.value(3).toUInt());
            r.AWGroup = q.value(5).toString();
            const int facilityDepth = q.value(4).toInt() - 1;
            facility = model->AddChild(CatalogueParent(facility, depth, facilityDepth), std::move(r));
            depth = facilityDepth;
        }
        if (q.value(6).isNull())
            continue;
        TPlanWorkRec m;
        m.ALevel = 2;
        m.AMeasID = q.value(6).toInt();
        m.AMeasName = q.value(7).toString();
        m.AMeasED1 = q.value(8).toString();
        m.APPOpt = q.value(10).toInt();
        m.APP = q.value(11).toInt();
        m.APV = StoredAmount(q.value(12));
        m.AWGroup = facility->Rec<TPlanWorkRec>().AWGroup;
        m.Accept();
        model->AddChild(facility, std::move(m));
    }
}

void TdBuildPWorksForm::actSetOptPPExecute() {
    TreeModel* model = FVST1->Model();
    EndCellEdit(FVST1);
    model->ForEach([this](TreeNode& n) {
        auto& r = n.Rec<TPlanWorkRec>();
        if (!r.IsMeasure())
            return;
        r.APP = r.APPOpt;
        r.AChanged = r.Differs();
        if (r.AChanged)
            FUnSaved = true;
    });
    model->InvalidateAll();
}

void TdBuildPWorksForm::actCarryForwardExecute() {
    if (!CheckSaved())
        return;
    QStringList checked = BuildSelection::Get(OrgINN());
    if (checked.isEmpty())
        checked = {FCurrBuild.AHOUSEGUID};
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

void TdBuildPWorksForm::SaveChanges() {
    if (FVST1->Model()->RootNodeCount() == 0)
        return;
    const QString org = StrToSQL(OrgINN());
    const QString guid = StrToSQL(FCurrBuild.AHOUSEGUID);
    SaveRows<TPlanWorkRec>(
        *FVST1->Model(),
        [&](TPlanWorkRec& r) {
            // One statement: a refused write leaves the stored plan as it was.
            ExecSQLFmt(
                QStringLiteral("INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) "
                               "VALUES (%d, %s, %s, %d, %d, %s) "
                               "ON DUPLICATE KEY UPDATE PP = VALUES(PP), PV = VALUES(PV);"),
                {FCurrYear, org, guid, r.AMeasID, r.APP, r.APV.toString()});
        },
        [](const TPlanWorkRec& r) { return r.IsMeasure() && r.AChanged; }, TRowWrite::OneStatement);
}

void TdBuildPWorksForm::RevertAll() {
    RevertRows<TPlanWorkRec>(*FVST1->Model());
}
