#include "dBuildOrgs.h"

#include "BuildingRows.h"
#include "BulkFillDlg.h"
#include "CommandRules.h"

#include "DataMod.h"
#include "Format.h"
#include "InspectorImages.h"
#include "RowTracking.h"
#include "SQLUtils.h"
#include "ServOrgRec.h"
#include "ShownRows.h"
#include "VSTEditors.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QHash>
#include <QSqlQuery>

namespace {

constexpr int ColOrg = 1;

} // namespace

TdBuildOrgsForm::TdBuildOrgsForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {{SaveCommand(),
                      CancelCommand(),
                      Separator(),
                      {"actApplyToBuilds", QStringLiteral("Применить к домам…"),
                       QStringLiteral("Применить обслуживающие организации этого дома к другим домам"),
                       QStyle::SP_ArrowForward},
                      Separator(),
                      CloseCommand()},
                     false,
                     true},
                    parent) {
    setObjectName(QStringLiteral("dBuildOrgsForm"));
    setWindowTitle(QStringLiteral("Обслуживающие организации"));

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 310, QStringLiteral("Услуга"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 200, QStringLiteral("Организация"), 7, VSTColumnOptions, Qt::AlignLeft);
    Body()->addWidget(FVST1);

    TreeModel* model = FVST1->Model();
    model->OnGetText = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TServOrgRec>();
        return column == 0 ? r.AServName : r.AOrgName;
    };
    model->OnGetIcon = [](const TreeNode& n, int column) {
        return column == 0 ? InspectorImage(n.Rec<TServOrgRec>().ALevel) : QIcon();
    };
    model->OnIsBold = [](const TreeNode& n, int) { return n.Rec<TServOrgRec>().AChanged; };
    model->OnEditing = [](const TreeNode& n, int column) { return IsCellEditable(n, column); };
    model->OnNewText = [this](TreeNode& n, int, const QString& text) {
        auto& r = n.Rec<TServOrgRec>();
        const qsizetype bar = text.indexOf(u'|');
        if (bar < 0)
            return;
        r.AOrgINN = text.left(bar);
        r.AOrgName = text.mid(bar + 1);
        r.AChanged = r.AOrgINN != r.AOldOrgINN;
        if (r.AChanged)
            FUnSaved = true;
    };
    FVST1->OnCreateEditor = [](TreeNode& n, int column) -> std::unique_ptr<TVSTCustomEditor> {
        if (!IsCellEditable(n, column))
            return nullptr;
        const auto& r = n.Rec<TServOrgRec>();
        return CreateVSTEditor(vtInsp, r.AOrgINN, r.AOrgName, QString(), 0, 0, 0, 0, 10);
    };
    VSTEditableCells(FVST1, IsCellEditable);

    BindCommand(
        Action("actApplyToBuilds"), [this] { actApplyToBuildsExecute(); },
        [this] { return HasBuilding() && FVST1->Model()->RootNodeCount() > 0; });

    Start();
}

TdBuildOrgsForm::~TdBuildOrgsForm() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

bool TdBuildOrgsForm::IsCellEditable(const TreeNode& node, int column) {
    return column == ColOrg && node.Rec<TServOrgRec>().ALevel == 2;
}

void TdBuildOrgsForm::RefreshData() {
    if (!HasBuilding())
        return;
    if (FVST1->Model()->RootNodeCount() == 0)
        LoadServFunctions();
    else
        LoadServOrgs();
    FUnSaved = false;
}

namespace {

// The organization (INN, name) assigned to each function of the building.
using TAssigned = QHash<qint32, QPair<QString, QString>>;

QString AssignedQuery(const QString& guid) {
    return Format(QStringLiteral("SELECT SP.function_id, SP.org_PD_INN, OG.org_name FROM Serv_PD SP ") +
                      ShownRows::AssignedOrgJoin() + QStringLiteral(" WHERE HOUSEGUID = %s"),
                  {StrToSQL(guid)});
}

} // namespace

// The whole catalogue, every level of it, with the building's organizations in one statement; rows
// are placed under their parents in the order of their ids. Sections are expanded.
void TdBuildOrgsForm::LoadServFunctions() {
    QSqlQuery q = TDM::current()->query(QStringLiteral("SELECT\r\n"
                                                       "SF.function_id,\r\n"
                                                       "SF.parent_id,\r\n"
                                                       "SF.function_name,\r\n"
                                                       "SF.function_level,\r\n"
                                                       "BO.org_PD_INN,\r\n"
                                                       "BO.org_name\r\n"
                                                       "FROM Serv_functions SF\r\n"
                                                       "LEFT OUTER JOIN (") +
                                        AssignedQuery(FCurrBuild.AHOUSEGUID) +
                                        QStringLiteral(") BO ON (BO.function_id = SF.function_id)\r\n"
                                                       "ORDER BY SF.function_id"));
    std::vector<TServOrgRec> rows;
    TAssigned assigned;
    while (q.next()) {
        const qint32 id = q.value(0).toInt();
        if (!q.value(4).isNull())
            assigned.insert(id, {q.value(4).toString(), q.value(5).toString()});
        TServOrgRec r;
        r.AServID = id;
        r.AParentID = q.value(1).isNull() ? 0 : q.value(1).toInt();
        r.AServName = q.value(2).toString();
        r.ALevel = static_cast<quint16>(q.value(3).toUInt());
        rows.push_back(std::move(r));
    }
    TreeModel* model = FVST1->Model();
    {
        TreeUpdate update(model);
        QHash<qint32, TreeNode*> placed;
        // A child may come before its parent in id order: place rows in passes until nothing moves.
        std::vector<bool> done(rows.size(), false);
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (done[i])
                    continue;
                TreeNode* parent = nullptr;
                if (rows[i].AParentID != 0) {
                    parent = placed.value(rows[i].AParentID);
                    if (!parent)
                        continue;
                }
                TreeNode* node = model->AddChild(parent, rows[i]);
                placed.insert(rows[i].AServID, node);
                done[i] = moved = true;
            }
        }
        model->ForEach([model](TreeNode& n) {
            if (n.Rec<TServOrgRec>().ALevel == 0)
                model->SetExpanded(&n, true);
        });
    }
    ShowAssigned(assigned);
}

// The catalogue is in place: only the building's organizations are read.
void TdBuildOrgsForm::LoadServOrgs() {
    QSqlQuery q = TDM::current()->query(AssignedQuery(FCurrBuild.AHOUSEGUID));
    TAssigned assigned;
    while (q.next())
        assigned.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
    ShowAssigned(assigned);
}

void TdBuildOrgsForm::ShowAssigned(const QHash<qint32, QPair<QString, QString>>& assigned) {
    TreeModel* model = FVST1->Model();
    model->ForEach([&assigned](TreeNode& n) {
        auto& r = n.Rec<TServOrgRec>();
        if (r.ALevel != 2)
            return;
        const auto found = assigned.value(r.AServID);
        r.AOrgINN = found.first;
        r.AOrgName = found.second;
        r.Accept();
    });
    model->InvalidateAll();
}

void TdBuildOrgsForm::SaveChanges() {
    SaveRows<TServOrgRec>(
        *FVST1->Model(), [this](TServOrgRec& r) { SaveRow(r); },
        [](const TServOrgRec& r) { return r.ALevel == 2 && r.AChanged; }, TRowWrite::OneStatement);
}

// One statement a row: a refused write leaves the stored assignment as it was.
void TdBuildOrgsForm::SaveRow(TServOrgRec& r) {
    const QString guid = StrToSQL(FCurrBuild.AHOUSEGUID);
    if (r.AOrgINN.isEmpty())
        ExecSQLFmt(QStringLiteral("DELETE FROM Serv_PD WHERE HOUSEGUID = %s AND function_id = %d;"),
                   {guid, r.AServID});
    else
        ExecSQLFmt(
            QStringLiteral("INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) VALUES (%s, %d, %s) "
                           "ON DUPLICATE KEY UPDATE org_PD_INN = VALUES(org_PD_INN);"),
            {guid, r.AServID, StrToSQL(r.AOrgINN)});
}

void TdBuildOrgsForm::actApplyToBuildsExecute() {
    if (!CheckSaved())
        return;
    // The stored assignments: changes the user chose not to save are not applied.
    TBulkFillDlg::Open(this,
                       TBulkFillDlg::TSetup::Apply(
                           BuildingRows::ServiceOrgs(), OrgINN(), FCurrYear,
                           QStringLiteral("Применить к домам: обслуживающие организации"),
                           FCurrBuild.AHOUSEGUID, FVST1, [](const TreeNode& n) -> std::optional<TStoredRow> {
                               const auto& r = n.Rec<TServOrgRec>();
                               if (r.ALevel != 2)
                                   return std::nullopt;
                               return TStoredRow{r.AServID, r.AServName, {r.AOldOrgINN}, {r.AOldOrgName}};
                           }));
}

void TdBuildOrgsForm::RevertAll() {
    RevertRows<TServOrgRec>(*FVST1->Model());
}
