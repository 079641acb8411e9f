#include "dBuildFWorks.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "FacilityColors.h"
#include "FacilityTree.h"
#include "Format.h"
#include "GetOrg.h"
#include "HSDialogs.h"
#include "InspectorImages.h"
#include "LazyTreeModel.h"
#include "OrgRec.h"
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
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int ColVolume1 = 2;
constexpr int ColVolume2 = 4;
constexpr int ColCosts = 5;
constexpr int ColPrice = 6;
constexpr int ColPlanned = 7;
constexpr int ColDone = 8;
constexpr int ColLeft = 9;
const QString NoContractor = QStringLiteral("Исполнитель не выбран");
const QString AddRowText = QStringLiteral("Добавить исполнителя");

// The pattern formatted for months 1 to 12, the month number given twice to each line.
QString MonthLines(const QString& pattern) {
    QString lines;
    for (int m = 1; m <= 12; ++m)
        lines += Format(pattern, {m, m});
    return lines;
}

// The volume 1 completed over the year in the works FW2 of the building and year whose contractor
// is not removed from its completion, as a column "FV1": a subquery with the joins and the
// condition given.
QString DoneVolumeColumn(int year, const QString& orgInn, const QString& guid, const QString& joins,
                         const QString& condition) {
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("FW2.FV1_%1").arg(m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("(SELECT IFNULL(SUM(") + months.join(u'+') +
           QStringLiteral("), 0.0) FROM Fact_works FW2\r\n") + joins +
           Format(QStringLiteral("LEFT OUTER JOIN Fact_orgs FO2 ON (FO2.year = FW2.year AND FO2.org_UO_inn = "
                                 "FW2.org_UO_inn AND FO2.HOUSEGUID = FW2.HOUSEGUID AND FO2.org_PD_inn = "
                                 "FW2.org_PD_inn)\r\n"
                                 "WHERE FW2.year = %d AND FW2.org_UO_inn = %s AND FW2.HOUSEGUID = %s AND "
                                 "IFNULL(FO2.deleted, 0) = 0 AND "),
                  {year, StrToSQL(orgInn), StrToSQL(guid)}) +
           condition + QStringLiteral(") AS FV1");
}

// Contractor names: the letters a to z compared without case, every other character by its code.
int CompareNames(const QString& a, const QString& b) {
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
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The value of a month in a cell's column, for texts, editors and change marks.
const TMonthRec* MonthsOf(const TFactWorkRec& r, int column, bool baseline) {
    switch (column) {
    case ColVolume1:
        return baseline ? &r.AOldFV1 : &r.AFV1;
    case ColVolume2:
        return baseline ? &r.AOldFV2 : &r.AFV2;
    case ColCosts:
        return baseline ? &r.AOldFS : &r.AFS;
    case ColPrice:
        return baseline ? &r.AOldFC : &r.AFC;
    default:
        return nullptr;
    }
}

} // namespace

TdBuildFWorksForm::TdBuildFWorksForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {{SaveCommand(), CancelCommand(), Separator(), CloseCommand()}, true, true}, parent) {
    setObjectName(QStringLiteral("dBuildFWorksForm"));
    setWindowTitle(QStringLiteral("Выполнение плана мероприятий"));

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
    orgs->OnGetText = [](const TreeNode& n, int) {
        const auto& r = n.Rec<TFactOrgRec>();
        return r.ALevel == 2 ? r.AOrgPDName : r.AOrgPDName + QStringLiteral("  [") + r.AOrgPDINN + u']';
    };
    orgs->OnGetIcon = [](const TreeNode& n, int) {
        return n.Rec<TFactOrgRec>().ALevel == 2 ? InspectorImage(5) : QIcon();
    };
    orgs->OnCompareNodes = [this](const TreeNode& a, const TreeNode& b, int) {
        const auto& x = a.Rec<TFactOrgRec>();
        const auto& y = b.Rec<TFactOrgRec>();
        if (x.ALevel != y.ALevel) {
            // The level groups keep their order in both directions.
            const int byLevel = x.ALevel < y.ALevel ? -1 : 1;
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
            return r && r->ALevel == 1;
        });
    FPmOrgs = new QMenu(this);
    FPmOrgs->setObjectName(QStringLiteral("pmOrgs"));
    FPmOrgs->addAction(FActFactOrgIns);
    FPmOrgs->addAction(FActFactOrgDel);
    FVST2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FVST2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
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
    for (const char* tab : {"1. Янв", "2. Февр", "3. Март", "4. Апр", "5. Май", "6. Июнь", "7. Июль",
                            "8. Авг", "9. Сент", "10. Окт", "11. Ноя", "12. Дек"})
        FTS1->addTab(QString::fromUtf8(tab));
    FTS1->setCurrentIndex(0);
    rightLayout->addWidget(FTS1);

    FWorks = new TLazyTreeModel;
    FVST1 = new TVSTree(right, FWorks);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->SetDefaultRowHeight(20);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 330, QStringLiteral("Услуга, мероприятие"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 100, QStringLiteral("Ед.изм.1"), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 60, QStringLiteral("Объем 1"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 100, QStringLiteral("Ед.изм.2"), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 60, QStringLiteral("Объем 2"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 90, QStringLiteral("Затраты, руб."), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 70, QStringLiteral("Средняя цена за ед., руб."), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 80, QStringLiteral("План на год, объем 1"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 80, QStringLiteral("Выполнено за год"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 80, QStringLiteral("Осталось выполнить"), 7, VSTColumnOptions, Qt::AlignRight);
    rightLayout->addWidget(FVST1);
    splitter->addWidget(FVST2);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({187, 700});

    // The month's tab: an open edit is committed to the month it was opened in, then the tree shows
    // the new month; no data changes.
    FMonth = 1;
    connect(FTS1, &QTabBar::currentChanged, this, [this](int index) {
        EndCellEdit(FVST1);
        FMonth = index + 1;
        FVST1->viewport()->update();
    });

    FWorks->OnGetText = [this](const TreeNode& n, int column) -> QString {
        const auto& r = n.Rec<TFactWorkRec>();
        if (column == 0)
            return r.IsMeasure() ? r.AMeasName : r.AFacCode + u' ' + r.AFacName;
        switch (column) {
        case ColPlanned:
            return PlanVolumeText(r.APlanned);
        case ColDone:
            return VolumeText(r.ADone);
        case ColLeft:
            return r.APlanned.raw > 0 ? VolumeText(r.APlanned - r.ADone) : QString();
        default:
            break;
        }
        if (!r.IsMeasure())
            return column == ColCosts ? MoneyText(r.AFS[FMonth]) : QString();
        switch (column) {
        case 1:
            return r.AMeasED1;
        case ColVolume1:
            return VolumeText(r.AFV1[FMonth]);
        case 3:
            return r.AMeasED2;
        case ColVolume2:
            return VolumeText(r.AFV2[FMonth]);
        case ColCosts:
            return MoneyText(r.AFS[FMonth]);
        default:
            return MoneyText(r.AFC[FMonth]);
        }
    };
    FWorks->OnIsBold = [this](const TreeNode& n, int column) {
        const auto& r = n.Rec<TFactWorkRec>();
        if (column == 0)
            return r.AChanged;
        const TMonthRec* now = MonthsOf(r, column, false);
        return now && (*now)[FMonth] != (*MonthsOf(r, column, true))[FMonth];
    };
    FWorks->OnGetBackground = [](const TreeNode& n, int) {
        return n.Rec<TFactWorkRec>().IsMeasure() ? QColor() : FacilityColor;
    };
    FWorks->OnGetTextColor = [this](const TreeNode& n, int column) {
        const auto& r = n.Rec<TFactWorkRec>();
        if (!r.IsMeasure() ||
            (FVST1->IsSelected(&n) && FVST1->FocusedNode() == &n && FVST1->FocusedColumn() == column))
            return QColor();
        if (r.AWGroup == QLatin1String("1"))
            return Group1Text;
        if (r.AWGroup == QLatin1String("2"))
            return Group2Text;
        return QColor();
    };
    FWorks->OnEditing = [](const TreeNode& n, int column) { return IsCellEditable(n, column); };
    FWorks->OnNewText = [this](TreeNode& n, int column, const QString& text) {
        auto& r = n.Rec<TFactWorkRec>();
        const Currency value = TypedAmount(text);
        const Currency costsBefore = r.AFS[FMonth];
        const Currency volumeBefore = r.AFV1[FMonth];
        switch (column) {
        case ColVolume1:
            r.AFV1[FMonth] = value;
            r.RecalcPrice(FMonth);
            break;
        case ColVolume2:
            r.AFV2[FMonth] = value;
            break;
        case ColCosts:
            r.AFS[FMonth] = value;
            r.RecalcPrice(FMonth);
            break;
        default:
            return;
        }
        r.AChanged = r.Differs();
        if (r.AChanged)
            FUnSaved = true;
        TotalsUp(&n, r.AFS[FMonth] - costsBefore, r.AFV1[FMonth] - volumeBefore);
    };
    FWorks->OnHasChildren = [](const TreeNode& n) {
        const auto& r = n.Rec<TFactWorkRec>();
        return !r.IsMeasure() && r.AFacType == 1;
    };
    FWorks->OnInitChildren = [this](TreeNode& n) {
        if (n.ChildCount() == 0)
            LoadMeasures(n);
    };
    FVST1->OnCreateEditor = [this](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        if (!IsCellEditable(n, column))
            return nullptr;
        const Currency value = (*MonthsOf(n.Rec<TFactWorkRec>(), column, false))[FMonth];
        return CreateFloatEditor(vtTabl, value.toString(), 2, column == ColCosts ? 100000000 : 1000000, 0);
    };
    VSTEditableCells(FVST1, IsCellEditable);

    Start();
}

TdBuildFWorksForm::~TdBuildFWorksForm() {
    // The grids' handlers use the window: the grids go first.
    delete FVST1;
    delete FVST2;
}

int TdBuildFWorksForm::Month() const {
    return FMonth;
}

bool TdBuildFWorksForm::IsCellEditable(const TreeNode& node, int column) {
    const auto& r = node.Rec<TFactWorkRec>();
    if (!r.IsMeasure())
        return false;
    switch (column) {
    case ColCosts:
        return true;
    case ColVolume1:
        return !r.AMeasED1.isEmpty();
    case ColVolume2:
        return !r.AMeasED2.isEmpty();
    default:
        return false;
    }
}

const TFactOrgRec* TdBuildFWorksForm::CurrFactOrgRec() const {
    TreeNode* n = FVST2->GetFirstSelected();
    return n ? &n->Rec<TFactOrgRec>() : nullptr;
}

QString TdBuildFWorksForm::FacilitiesQuery(int year, const QString& orgInn, const QString& guid,
                                           const QString& pdInn) {
    // A facility sums the works of the facilities whose path holds its id as one of the
    // comma-delimited path elements; so do its planned and completed volumes of the year.
    const QString below = QStringLiteral("F2.facility_path LIKE CONCAT('%,', FC.facility_id, ',%')");
    const QString planned =
        Format(QStringLiteral(
                   "(SELECT IFNULL(SUM(PW.PV), 0.0) FROM Plan_works PW\r\n"
                   "INNER JOIN Measures M2 ON (M2.measure_id = PW.measure_id)\r\n"
                   "INNER JOIN Facilities F2 ON (F2.facility_id = M2.facility_id)\r\n"
                   "WHERE PW.year = %d AND PW.org_UO_inn = %s AND PW.HOUSEGUID = %s AND PW.PV > 0 AND "),
               {year, StrToSQL(orgInn), StrToSQL(guid)}) +
        below + QStringLiteral(") AS PV");
    const QString done =
        DoneVolumeColumn(year, orgInn, guid,
                         QStringLiteral("INNER JOIN Measures M2 ON (M2.measure_id = FW2.measure_id)\r\n"
                                        "INNER JOIN Facilities F2 ON (F2.facility_id = "
                                        "M2.facility_id)\r\n"),
                         below);
    return Format(
        QStringLiteral("SELECT\r\nFC.facility_id,\r\nFC.facility_code,\r\nFC.facility_name,\r\n"
                       "FC.facility_type,\r\n") +
            MonthLines(QStringLiteral("IFNULL(SUM(T1.FS_%.2d),0.0) AS FS_%.2d,\r\n")) +
            QStringLiteral("FC.facility_level,\r\nFC.wgroup,\r\n%s,\r\n%s\r\n"
                           "FROM Facilities FC LEFT OUTER JOIN (\r\n"
                           "SELECT\r\nFC.facility_id,\r\n") +
            MonthLines(QStringLiteral("SUM(FW.FS_%.2d) AS FS_%.2d,\r\n")) +
            QStringLiteral(
                "FC.facility_path\r\nFROM Fact_works FW\r\n"
                "INNER JOIN Measures   MS ON (FW.measure_id = MS.measure_id)\r\n"
                "INNER JOIN Facilities     FC ON (MS.facility_id = FC.facility_id)\r\n"
                "WHERE FW.year = %d AND FW.org_UO_inn = %s AND FW.HOUSEGUID = %s AND FW.org_PD_inn = %s\r\n"
                "GROUP BY FC.facility_id, FC.facility_path\r\n"
                ") T1 ON  (T1.facility_path LIKE(CONCAT('%%,',FC.facility_id,',%%')))\r\n"
                "WHERE ") +
            ShownRows::Facilities() +
            QStringLiteral(
                "\r\nGROUP BY FC.facility_id, FC.facility_code, FC.facility_name, FC.facility_type, "
                "FC.facility_level, FC.wgroup\r\n"
                "ORDER BY FC.facility_id"),
        {planned, done, year, StrToSQL(orgInn), StrToSQL(guid), StrToSQL(pdInn)});
}

QString TdBuildFWorksForm::MeasuresQuery(int year, const QString& orgInn, const QString& guid,
                                         const QString& pdInn, int facilityId) {
    QString inner;
    for (const char* part : {"FV1", "FV2", "FS"})
        for (int m = 1; m <= 12; ++m)
            inner += Format(QStringLiteral("FW.%s_%.2d,\r\n"), {QString::fromLatin1(part), m});
    return Format(
        QStringLiteral("SELECT MS.measure_id, MS.measure_name, \r\n") +
            MonthLines(QStringLiteral("IFNULL(T1.FV1_%.2d,0.0) AS FV1_%.2d,\r\n")) +
            MonthLines(QStringLiteral("IFNULL(T1.FV2_%.2d,0.0) AS FV2_%.2d,\r\n")) +
            MonthLines(QStringLiteral("IFNULL(T1.FS_%.2d,0.0) AS FS_%.2d,\r\n")) +
            QStringLiteral(
                "MS.measure_ed, MS.measure_ed_2,\r\nIFNULL(PL.PV, 0.0) AS PV,\r\n%s\r\n"
                "FROM Measures MS\r\n"
                "LEFT OUTER JOIN Plan_works PL ON (PL.measure_id = MS.measure_id AND PL.year = %d AND "
                "PL.org_UO_inn = %s AND PL.HOUSEGUID = %s)\r\n"
                "LEFT OUTER JOIN  (\r\n"
                "SELECT\r\n") +
            inner +
            QStringLiteral("FW.measure_id\r\nFROM Fact_works FW\r\n"
                           "WHERE FW.year = %d AND FW.org_UO_inn = %s AND FW.HOUSEGUID = %s AND "
                           "FW.org_PD_inn = %s\r\n"
                           ") T1 ON (MS.measure_id = T1.measure_id)\r\n"
                           "WHERE MS.facility_id = %d\r\n"
                           "ORDER BY MS.measure_ord, MS.measure_name"),
        {DoneVolumeColumn(year, orgInn, guid, {}, QStringLiteral("FW2.measure_id = MS.measure_id")), year,
         StrToSQL(orgInn), StrToSQL(guid), year, StrToSQL(orgInn), StrToSQL(guid), StrToSQL(pdInn),
         facilityId});
}

// --- Contractors ---------------------------------------------------------------------------------

void TdBuildFWorksForm::RefreshData() {
    ResetContractor();
    LoadContractors();
}

void TdBuildFWorksForm::LoadContractors() {
    if (edYear()->count() == 0 || !HasBuilding())
        return;
    TreeModel* model = FVST2->Model();
    {
        TreeUpdate update(model);
        try {
            model->Clear();
            QSqlQuery q = TDM::current()->query(
                Format(QStringLiteral("SELECT FO.org_PD_inn, OG.org_name FROM Fact_orgs FO\r\n"
                                      "INNER JOIN Organizations OG ON (FO.org_PD_inn = OG.org_inn)\r\n"
                                      "WHERE FO.org_UO_inn = %s AND FO.year = %d AND FO.HOUSEGUID = %s\r\n"
                                      "AND FO.deleted = 0\r\n"
                                      "ORDER BY OG.org_name"),
                       {StrToSQL(OrgINN()), FCurrYear, StrToSQL(FCurrBuild.AHOUSEGUID)}));
            bool any = false;
            while (q.next()) {
                any = true;
                const QString inn = q.value(0).toString();
                model->AddChild(nullptr,
                                TFactOrgRec{quint16(inn == OrgINN() ? 0 : 1), inn, q.value(1).toString()});
            }
            if (!any) {
                // The organization reports its own works at least; a row of it marked deleted comes back.
                ExecSQLFmt(
                    QStringLiteral(
                        "INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES (%d, "
                        "%s,%s, %s) ON DUPLICATE KEY UPDATE deleted = 0"),
                    {FCurrYear, StrToSQL(OrgINN()), StrToSQL(FCurrBuild.AHOUSEGUID), StrToSQL(OrgINN())});
                model->AddChild(nullptr, TFactOrgRec{0, OrgINN(), OrgName()});
            }
        } catch (...) {
            model->AddChild(nullptr, TFactOrgRec{2, QString(), AddRowText});
            throw;
        }
        model->AddChild(nullptr, TFactOrgRec{2, QString(), AddRowText});
    }
    FVST2->SortTree(0, Qt::AscendingOrder);
}

void TdBuildFWorksForm::AddContractorRow(TFactOrgRec rec, bool beforeAddRow) {
    TreeModel* model = FVST2->Model();
    const int count = model->RootNodeCount();
    TreeNode* node = beforeAddRow && count > 0
                         ? model->InsertNode(model->RootNode(count - 1), amInsertBefore, std::move(rec))
                         : model->AddChild(nullptr, std::move(rec));
    FVST2->SetFocusedCell(node, 0);
    FVST2->ScrollIntoView(node);
}

bool TdBuildFWorksForm::FindContractor(const QString& inn) {
    TreeModel* model = FVST2->Model();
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
    if (!SelectOrg(org))
        return;
    if (FindContractor(org.AOrgINN))
        return;
    // A contractor removed before comes back with its works.
    ExecSQLFmt(QStringLiteral("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES "
                              "(%d, %s, %s, %s) ON DUPLICATE KEY UPDATE deleted = 0"),
               {FCurrYear, StrToSQL(OrgINN()), StrToSQL(FCurrBuild.AHOUSEGUID), StrToSQL(org.AOrgINN)});
    AddContractorRow({quint16(org.AOrgINN == OrgINN() ? 0 : 1), org.AOrgINN, org.AOrgName}, true);
}

void TdBuildFWorksForm::actFactOrgDelExecute() {
    TreeNode* node = FVST2->GetFirstSelected();
    if (!node || node->Rec<TFactOrgRec>().ALevel != 1)
        return;
    const TFactOrgRec rec = node->Rec<TFactOrgRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить исполнителя %s\r\nиз перечня?"), {rec.AOrgPDName}))
        return;
    ExecExpectingRow(
        Format(QStringLiteral(
                   "UPDATE Fact_orgs SET deleted = 1 WHERE year = %d AND HOUSEGUID = %s AND org_UO_inn = "
                   "%s AND org_PD_inn = %s"),
               {FCurrYear, StrToSQL(FCurrBuild.AHOUSEGUID), StrToSQL(OrgINN()), StrToSQL(rec.AOrgPDINN)}),
        node);
    FVST2->Model()->DeleteNode(node);
}

void TdBuildFWorksForm::VST2DblClick() {
    const TFactOrgRec* rec = CurrFactOrgRec();
    if (!rec)
        return;
    if (rec->ALevel == 2)
        actFactOrgInsExecute();
    else
        SetCurrFactOrg(*rec);
}

void TdBuildFWorksForm::VST2Click() {
    const TFactOrgRec* rec = CurrFactOrgRec();
    if (!rec || rec->ALevel == 2)
        return;
    const TFactOrgRec chosen = *rec;
    SetCurrFactOrg(chosen);
    if (FCurrFactOrg.AOrgPDINN == chosen.AOrgPDINN)
        return;
    // The switch was cancelled: the open contractor's row is highlighted again.
    for (TreeNode* n = FVST2->Model()->GetFirst(); n; n = FVST2->Model()->GetNext(n)) {
        const TFactOrgRec& r = n->Rec<TFactOrgRec>();
        if (r.ALevel < 2 && !FCurrFactOrg.AOrgPDINN.isEmpty() && r.AOrgPDINN == FCurrFactOrg.AOrgPDINN) {
            FVST2->SetFocusedCell(n, 0);
            return;
        }
    }
}

void TdBuildFWorksForm::SetCurrFactOrg(const TFactOrgRec& rec) {
    if (rec.AOrgPDINN == FCurrFactOrg.AOrgPDINN)
        return;
    EndCellEdits();
    if (FUnSaved) {
        switch (
            MsgYesNoCancelFmt(QStringLiteral("Сохранить изменения в отчете о выполненных работах?\r\n%s?"),
                              {BuildAddrText(FCurrBuild)})) {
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
    FUnSaved = false;
    if (FCurrFactOrg.AOrgPDINN.isEmpty()) {
        FLBFactOrg->setText(NoContractor);
        FWorks->Clear();
        return;
    }
    FLBFactOrg->setText(FCurrFactOrg.AOrgPDName);
    RefreshWorks();
}

void TdBuildFWorksForm::ResetContractor() {
    FCurrFactOrg = TFactOrgRec();
    FLBFactOrg->setText(NoContractor);
    FWorks->Clear();
    FUnSaved = false;
}

// --- Works ---------------------------------------------------------------------------------------

void TdBuildFWorksForm::RefreshWorks() {
    {
        TreeUpdate update(FWorks);
        FWorks->Clear();
        if (!FCurrFactOrg.AOrgPDINN.isEmpty())
            LoadFacilities();
    }
    FUnSaved = false;
}

void TdBuildFWorksForm::LoadFacilities() {
    QSqlQuery q = TDM::current()->query(
        FacilitiesQuery(FCurrYear, OrgINN(), FCurrBuild.AHOUSEGUID, FCurrFactOrg.AOrgPDINN));
    TreeNode* prev = nullptr;
    int prevDepth = 0;
    while (q.next()) {
        TFactWorkRec r;
        r.ALevel = 1;
        r.AFacID = q.value(0).toInt();
        r.AFacCode = q.value(1).toString();
        r.AFacName = q.value(2).toString();
        r.AFacType = static_cast<quint16>(q.value(3).toUInt());
        for (int m = 1; m <= 12; ++m)
            r.AFS[m] = StoredAmount(q.value(3 + m));
        r.AWGroup = q.value(17).toString();
        r.APlanned = StoredAmount(q.value(18));
        r.ADone = StoredAmount(q.value(19));
        r.Accept();
        const int depth = q.value(16).toInt() - 1;
        prev = FWorks->AddChild(CatalogueParent(prev, prevDepth, depth), std::move(r));
        prevDepth = depth;
    }
}

void TdBuildFWorksForm::LoadMeasures(TreeNode& facility) {
    const auto& fac = facility.Rec<TFactWorkRec>();
    QSqlQuery q = TDM::current()->query(
        MeasuresQuery(FCurrYear, OrgINN(), FCurrBuild.AHOUSEGUID, FCurrFactOrg.AOrgPDINN, fac.AFacID));
    const QString group = fac.AWGroup;
    while (q.next()) {
        TFactWorkRec r;
        r.ALevel = 2;
        r.AMeasID = q.value(0).toInt();
        r.AMeasName = q.value(1).toString();
        for (int m = 1; m <= 12; ++m) {
            r.AFV1[m] = StoredAmount(q.value(1 + m));
            r.AFV2[m] = StoredAmount(q.value(13 + m));
            r.AFS[m] = StoredAmount(q.value(25 + m));
            r.RecalcPrice(m);
        }
        r.AMeasED1 = q.value(38).toString();
        r.AMeasED2 = q.value(39).toString();
        r.APlanned = StoredAmount(q.value(40));
        r.ADone = StoredAmount(q.value(41));
        r.AWGroup = group;
        r.Accept();
        FWorks->AddChild(&facility, std::move(r));
    }
}

// The groups keep their totals as loaded (which count the works of facilities the window does not
// list) and take only the difference an edit made to the month shown; the completed volume of the
// year the same way, on the row itself too.
void TdBuildFWorksForm::TotalsUp(TreeNode* node, Currency costs, Currency volume) {
    node->Rec<TFactWorkRec>().ADone = node->Rec<TFactWorkRec>().ADone + volume;
    for (TreeNode* group = node->Parent(); group; group = group->Parent()) {
        auto& r = group->Rec<TFactWorkRec>();
        r.AFS[FMonth] = r.AFS[FMonth] + costs;
        r.ADone = r.ADone + volume;
        FWorks->InvalidateNode(group);
    }
    FWorks->InvalidateNode(node);
}

void TdBuildFWorksForm::SaveChanges() {
    QString columns;
    QStringList updates;
    for (const char* part : {"FV1", "FV2", "FS"}) {
        for (int m = 1; m <= 12; ++m) {
            const QString column = Format(QStringLiteral("%s_%.2d"), {QString::fromLatin1(part), m});
            columns += QStringLiteral(", ") + column;
            updates << column + QStringLiteral(" = VALUES(") + column + u')';
        }
    }
    const QVariantList key{FCurrYear, StrToSQL(OrgINN()), StrToSQL(FCurrFactOrg.AOrgPDINN),
                           StrToSQL(FCurrBuild.AHOUSEGUID)};
    // The save loop takes the facilities' values as stored when it passes them, before the measures
    // below are written: afterwards, written or refused, they are set right.
    const auto rebase = qScopeGuard([this] { RebaseFacilities(); });
    SaveRows<TFactWorkRec>(
        *FWorks,
        [&](TFactWorkRec& r) {
            // One statement: a refused write leaves the stored works as they were.
            QVariantList args = key;
            args << r.AMeasID;
            QString values;
            for (const TMonthRec* months : {&r.AFV1, &r.AFV2, &r.AFS})
                for (int m = 1; m <= 12; ++m)
                    values += QStringLiteral(", ") + (*months)[m].toString();
            ExecSQLFmt(QStringLiteral(
                           "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id ") +
                           columns + QStringLiteral(") VALUES (%d, %s, %s, %s, %d") + values +
                           QStringLiteral(") ON DUPLICATE KEY UPDATE ") + updates.join(QStringLiteral(", ")) +
                           u';',
                       args);
        },
        [](const TFactWorkRec& r) { return r.IsMeasure() && r.AChanged; }, TRowWrite::OneStatement);
}

// A facility's stored totals are what it shows less the changes of the measures below it that are
// not stored (its totals also count facilities the window does not list, so they are not summed
// again from its rows).
void TdBuildFWorksForm::RebaseFacilities() {
    struct Pending {
        TMonthRec costs;
        Currency done;
    };
    QHash<TreeNode*, Pending> pending;
    FWorks->ForEach([&pending](TreeNode& n) {
        const auto& r = n.Rec<TFactWorkRec>();
        if (!r.IsMeasure() || !r.AChanged)
            return;
        for (TreeNode* group = n.Parent(); group; group = group->Parent()) {
            Pending& p = pending[group];
            for (int m = 1; m <= 12; ++m)
                p.costs[m] = p.costs[m] + (r.AFS[m] - r.AOldFS[m]);
            p.done = p.done + (r.ADone - r.AOldDone);
        }
    });
    FWorks->ForEach([&pending](TreeNode& n) {
        auto& r = n.Rec<TFactWorkRec>();
        if (r.IsMeasure())
            return;
        const Pending p = pending.value(&n);
        for (int m = 1; m <= 12; ++m)
            r.AOldFS[m] = r.AFS[m] - p.costs[m];
        r.AOldDone = r.ADone - p.done;
    });
    FWorks->InvalidateAll();
}

void TdBuildFWorksForm::RevertAll() {
    RevertRows<TFactWorkRec>(*FWorks);
}
