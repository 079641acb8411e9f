/*
 * Builds the document window and keeps its two grids in step. One SQL statement per load fills the
 * group tree (first load only) and the document grid. Every document row is loaded hidden, then
 * shown or hidden by the selected group's id on each selection change. A refresh reloads only when
 * the reporting year differs from the loaded one; otherwise the derived register's
 * MarkAttachedDocs runs. Add and delete write to the database and the portal at once and update
 * the grid in place.
 */
#include "DocRegister.h"

#include "CaptionStrip.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "FileDialogSeam.h"
#include "Format.h"
#include "HSDialogs.h"
#include "InspectorImages.h"
#include "PortalTransfer.h"
#include "SQLUtils.h"
#include "SqlTransaction.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

TDocRegisterForm::TDocRegisterForm(TRegisterSession session, const TKind& kind, QWidget* parent)
    : TRegisterForm(
          std::move(session),
          {{AddCommand(kind.addName, QStringLiteral("Добавить документ")),
            DeleteCommand(kind.delName, QStringLiteral("Удалить документ")), Separator(), CloseCommand()},
           true,
           kind.building},
          parent),
      FKind(kind) {
    setWindowTitle(QStringLiteral("Документы"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    Body()->addWidget(splitter, 1);

    FVST2 = new TVSTree(splitter);
    FVST2->setObjectName(QStringLiteral("VST2"));
    FVST2->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST2->setItemsExpandable(false);
    FVST2->setRootIsDecorated(false);
    AddVSTColumn(FVST2, 260, QStringLiteral("Раздел"), 7, VSTColumnOptions, Qt::AlignLeft);
    TreeModel* groups = FVST2->Model();
    // The group tree has a single column, so the column index is ignored and every cell shows the
    // group name.
    groups->OnGetText = [](const TreeNode& n, int) { return n.Rec<TDocGroupRec>().ADGrName; };
    groups->OnGetIcon = [](const TreeNode& n, int) {
        // Sections (level 0) get image 3 and the groups under them get image 2.
        return InspectorImage(n.Rec<TDocGroupRec>().ADGrLevel == 0 ? 3 : 2);
    };

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    FLBDocGroup =
        AddCaptionStrip(rightLayout, right, QStringLiteral("LBDocGroup"), QStringLiteral("pnGroup"));

    FVST1 = new TVSTree(right);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setRootIsDecorated(false);
    FVST1->SetDefaultRowHeight(36);
    FVST1->SetGridLines(true);
    AddVSTColumn(FVST1, 330, QStringLiteral("Файл"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 70, QStringLiteral("Тип"), 7, VSTColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 80, QStringLiteral("Размер"), 7, VSTColumnOptions, Qt::AlignRight);
    AddVSTColumn(FVST1, 80, QStringLiteral("Скачиваний"), 7, VSTColumnOptions, Qt::AlignRight);
    rightLayout->addWidget(FVST1, 1);
    splitter->addWidget(FVST2);
    splitter->addWidget(right);
    // The panes start at 271 and 700 pixels, and the stretch factor gives any extra width on
    // resize to the document side.
    splitter->setSizes({271, 700});
    splitter->setStretchFactor(1, 1);

    TreeModel* docs = FVST1->Model();
    docs->OnGetText = [](const TreeNode& n, int column) {
        const auto& r = n.Rec<TDocRec>();
        switch (column) {
        case 0:
            return r.AFileName;
        case 1:
            return r.AFileExt;
        case 2:
            return FileSizeText(r.AFileSize);
        case 3:
            // A document that was never downloaded shows an empty cell rather than 0.
            return r.ADownlCnt > 0 ? QString::number(r.ADownlCnt) : QString();
        default:
            return QString();
        }
    };
    // Only the file column has an icon. The link icon appears where the derived register's
    // ShowsAttached accepts the row, so this lambda calls into the window for as long as the grid
    // lives.
    docs->OnGetIcon = [this](const TreeNode& n, int column) {
        if (column != 0)
            return QIcon();
        return style()->standardIcon(ShowsAttached(n.Rec<TDocRec>()) ? QStyle::SP_FileLinkIcon
                                                                     : QStyle::SP_FileIcon);
    };

    QAction* add = Action(FKind.addName);
    QAction* del = Action(FKind.delName);
    // Only a level-1 group can receive a document, so adding is disabled while a section or
    // nothing is selected.
    BindCommand(
        add, [this] { actDocAddExecute(); },
        [this] {
            const TDocGroupRec* g = CurrDocGroupRec();
            return g && g->ADGrLevel == 1;
        });
    BindCommand(
        del, [this] { actDocDelExecute(); }, [this] { return CurrDocRec() != nullptr; });

    // The grid's context menu offers the same two actions with the same enabling rules.
    FPmBuildDoc = VSTContextMenu(FVST1, QStringLiteral("pmBuildDoc"), {add, del});
    // A change of group selection updates the caption and refilters the documents.
    connect(FVST2->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { VST2Change(); });
}

TDocRegisterForm::~TDocRegisterForm() {
    // The grids' handlers use the window: the grids go first.
    delete FVST1;
    delete FVST2;
}

void TDocRegisterForm::StartDocs() {
    Start();
    // The load happens only when the grid does not hold the current year yet, so a repeated call
    // for the same year only runs Start().
    if (FLoadedYear != FCurrYear)
        RefreshData();
}

QString TDocRegisterForm::FileSizeText(qint32 bytes) {
    // Bytes become kilobytes with one decimal in the user's locale: 1536 gives 1.5 and 100 gives
    // 0.1, each followed by " КБ".
    return Format(QStringLiteral("%s КБ"), {QLocale().toString(bytes / 1024.0, 'f', 1)});
}

const TDocGroupRec* TDocRegisterForm::CurrDocGroupRec() const {
    TreeNode* n = FVST2->GetFirstSelected();
    return n ? &n->Rec<TDocGroupRec>() : nullptr;
}

TreeNode* TDocRegisterForm::CurrDocNode() const {
    return FVST1->GetFirstSelected();
}

TDocRec* TDocRegisterForm::CurrDocRec() const {
    TreeNode* n = CurrDocNode();
    return n ? &n->Rec<TDocRec>() : nullptr;
}

void TDocRegisterForm::SelectDocGroup(qint32 groupId) {
    TreeModel* groups = FVST2->Model();
    // Walks the groups in the model's GetNext order and stops at the first whose id matches.
    for (TreeNode* n = groups->GetFirst(); n; n = groups->GetNext(n)) {
        if (n->Rec<TDocGroupRec>().ADGrID == groupId) {
            FVST2->SetFocusedCell(n, 0);
            return;
        }
    }
    // An unknown id leaves no group selected.
    FVST2->ClearSelected();
}

void TDocRegisterForm::RefreshData() {
    // A same-year refresh keeps the loaded rows and lets the derived register re-mark the
    // attachments.
    if (FLoadedYear != FCurrYear)
        RefreshDocs();
    else
        MarkAttachedDocs();
}

// The year's documents of the register's groups, each with its mark for the current building; the
// first load reads the group catalogue in the same statement (a group comes once per document, once
// with empty document columns when it has none), in the catalogue's order.
QString TDocRegisterForm::DocsQuery(bool withGroups) const {
    // When the register supplies no join, doc_used is the constant 0 and no attachment table is
    // read.
    const QString marks = MarksJoin();
    const QString ofYear =
        Format(QStringLiteral("DC.year = %s AND DC.org_inn = %s"), {IntToSQL(FCurrYear), StrToSQL(OrgINN())});
    // With groups, the year and INN test sits in the join condition, so a group without documents
    // still yields a row with NULL document columns. Without groups, an inner join with the same
    // test in WHERE gives documents only.
    const QString from =
        withGroups
            ? QStringLiteral("Doc_groups DG\r\nLEFT OUTER JOIN Documents DC ON (DC.dgroup_id = "
                             "DG.dgroup_id AND ") +
                  ofYear + QStringLiteral(")\r\n")
            : QStringLiteral("Documents DC\r\nINNER JOIN Doc_groups DG ON (DC.dgroup_id = DG.dgroup_id)\r\n");
    // Column positions are fixed as RefreshDocs reads them: 0 to 3 are the group, 4 to 8 the
    // document and 9 doc_used. Sorting by group id keeps each group's rows together, which
    // RefreshDocs needs in order to add each group once.
    return QStringLiteral("SELECT\r\n"
                          "DG.dgroup_id,\r\n"
                          "DG.dgroup_name,\r\n"
                          "DG.dgroup_type,\r\n"
                          "DG.dgroup_level,\r\n"
                          "DC.doc_guid,\r\n"
                          "DC.file_name,\r\n"
                          "DC.file_ext,\r\n"
                          "DC.file_size,\r\n"
                          "DC.download_count,\r\n") +
           (marks.isEmpty() ? QStringLiteral("0") : QStringLiteral("BD.doc_guid IS NOT NULL")) +
           QStringLiteral(" AS doc_used\r\nFROM ") + from + marks +
           Format(QStringLiteral("WHERE DG.dgroup_type = %d"), {int(FKind.groupType)}) +
           (withGroups ? QString() : QStringLiteral(" AND ") + ofYear) +
           QStringLiteral("\r\nORDER BY DG.dgroup_id, DC.file_name");
}

// Sections are the groups of level 0; any other group belongs to the last section before it.
void TDocRegisterForm::RefreshDocs() {
    TreeModel* groups = FVST2->Model();
    TreeModel* model = FVST1->Model();
    // Groups are read only until a load succeeds. Later loads keep the group tree and its
    // selection, so FilterDocs can reapply it.
    const bool withGroups = !FGroupsLoaded;
    if (withGroups) {
        groups->BeginUpdate();
        groups->Clear();
    }
    model->BeginUpdate();
    model->Clear();
    // This is set before the query, so it stays set even when the query throws.
    FLoadedYear = FCurrYear;
    // Ends the updates in the reverse order of their start and reapplies the group filter. It runs
    // on the normal path and also, before rethrowing, on a failure.
    const auto finish = [&] {
        model->EndUpdate();
        if (withGroups)
            groups->EndUpdate();
        FilterDocs();
    };
    try {
        // Without an INN nothing is read: both grids stay empty and FGroupsLoaded stays false, so
        // the next load reads the groups again.
        if (!OrgINN().isEmpty()) {
            QSqlQuery q = TDM::current()->query(DocsQuery(withGroups));
            FGroupsLoaded = true;
            TreeNode* section = nullptr;
            TreeNode* group = nullptr;
            while (q.next()) {
                const qint32 groupId = q.value(0).toInt();
                // A row opens a new group when its id differs from the previous row's; rows with
                // ids 4, 4, 7 add groups 4 and 7 once each. A level-1 group goes under the last
                // section read, or at the top if no section came before it.
                if (withGroups && (!group || group->Rec<TDocGroupRec>().ADGrID != groupId)) {
                    TDocGroupRec g;
                    g.ADGrID = groupId;
                    g.ADGrName = q.value(1).toString();
                    g.ADGrType = quint16(q.value(2).toUInt());
                    g.ADGrLevel = quint16(q.value(3).toUInt());
                    if (g.ADGrLevel == 0) {
                        group = section = groups->AddChild(nullptr, g);
                        groups->SetExpanded(section, true);
                    } else {
                        group = groups->AddChild(section, g);
                    }
                }
                // A NULL doc_guid marks a group without documents of the year, which adds the
                // group and no document.
                if (q.value(4).isNull())
                    continue;
                TDocRec r;
                r.ADocGUID = q.value(4).toString();
                r.ADGrID = groupId;
                r.AFileName = q.value(5).toString();
                r.AFileExt = q.value(6).toString();
                r.AFileSize = q.value(7).toInt();
                r.ADownlCnt = q.value(8).toInt();
                r.ADGrType = q.value(2).toInt();
                r.ADocUsed = q.value(9).toBool();
                // Every document is added hidden, and finish() then shows those of the selected
                // group.
                model->SetHidden(model->AddChild(nullptr, r), true);
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TDocRegisterForm::FilterDocs() {
    const TDocGroupRec* group = CurrDocGroupRec();
    // With no group selected, the grid keeps its current visibility.
    if (!group)
        return;
    // Clearing the selection first keeps a row that is about to be hidden from staying the current
    // document.
    VSTClearSelection(FVST1);
    TreeModel* model = FVST1->Model();
    TreeUpdate update(model);
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n))
        model->SetHidden(n, n->Rec<TDocRec>().ADGrID != group->ADGrID);
}

void TDocRegisterForm::VST2Change() {
    const TDocGroupRec* group = CurrDocGroupRec();
    // Sections leave the caption empty; only a level-1 group's name is shown.
    FLBDocGroup->setText(group && group->ADGrLevel == 1 ? group->ADGrName : QString());
    FilterDocs();
}

void TDocRegisterForm::actDocAddExecute() {
    const TDocGroupRec* group = CurrDocGroupRec();
    if (!group)
        return;
    // The group is copied because the file dialog and the upload run before its values are used.
    const TDocGroupRec target = *group;
    const QString path = AskOpenFileName(this, QStringLiteral("documents"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    TUploadedFile file;
    // When the upload result does not report success, nothing is inserted.
    if (!ShowTransferResult(UploadDocFile(path, file)))
        return;
    try {
        // The row takes the current year, the INN and today's date; the download count is not set.
        ExecSQLFmt(
            QStringLiteral("INSERT INTO Documents (doc_guid, year, org_inn, dgroup_id, file_name, file_ext, "
                           "file_size, dtreg) VALUES (%s, %s, %s, %d, %s, %s, %d, %s)"),
            {StrToSQL(file.guid), IntToSQL(FCurrYear), StrToSQL(OrgINN()), target.ADGrID, StrToSQL(file.name),
             StrToSQL(file.ext), int(file.size), DateToSQL(QDate::currentDate())});
    } catch (...) {
        // No file on the portal without its row.
        try {
            // A failure of this deletion is swallowed, so the insert's exception is the one
            // rethrown.
            ShowTransferResult(DeleteDocFile(file.ServerName()));
        } catch (...) {
        }
        throw;
    }
    TDocRec r;
    r.ADocGUID = file.guid;
    r.ADGrID = target.ADGrID;
    r.ADGrType = target.ADGrType;
    r.AFileName = file.name;
    r.AFileExt = file.ext;
    r.AFileSize = qint32(file.size);
    // The new row is added visible and carries the target group's id, without a reload.
    TreeNode* node = FVST1->Model()->AddChild(nullptr, r);
    FVST1->SetFocusedCell(node, 0);
    DocAdded();
}

void TDocRegisterForm::actDocDelExecute() {
    TreeNode* node = CurrDocNode();
    if (!node)
        return;
    // The record is copied because the node is deleted at the end.
    const TDocRec r = node->Rec<TDocRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить файл %s.%s с сервера?"), {r.AFileName, r.AFileExt}))
        return;
    // A document attached in Build_docs needs a second confirmation, and declining either
    // confirmation changes nothing.
    if (GetSQLIntFmt(QStringLiteral("SELECT count(doc_guid) FROM Build_docs WHERE doc_guid = %s"),
                     {StrToSQL(r.ADocGUID)}) > 0 &&
        !MsgConfirmFmt(
            QStringLiteral("Файл %s.%s используется в подомовых отчетах.\r\nВсе равно удалить этот файл?"),
            {r.AFileName, r.AFileExt}))
        return;
    // The row goes only when its file went: the deletion of the row is committed after the portal
    // deleted the file, and rolled back (attachments included) when it did not.
    TSqlTransaction transaction;
    ExecExpectingRow(Format(QStringLiteral("DELETE FROM Documents WHERE doc_guid = %s AND org_inn = %s"),
                            {StrToSQL(r.ADocGUID), StrToSQL(OrgINN())}),
                     node);
    if (!ShowTransferResult(DeleteDocFile(r.ServerName())))
        return;
    transaction.Commit();
    // The node leaves the grid only after the commit, so on a portal failure the row stays.
    FVST1->Model()->DeleteNode(node);
}
