#include "dBadWorks.h"

#include "AddrImages.h"
#include "BadWorkRec.h"
#include "BuildRow.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "DateText.h"
#include "Format.h"
#include "HSDialogs.h"
#include "SQLUtils.h"
#include "ScanTransfer.h"
#include "ShownRows.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "YearlyNote.h"
#include "eBadWork.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QSqlQuery>

namespace {

const QColor FindingBackground(234, 244, 251);

TRegisterBars BadWorksBars() {
    TCommandSpec note = NoteCommand();
    note.hint = QStringLiteral("Примечание");
    return {{AddCommand("actBWorkIns", QStringLiteral("Добавить дом")),
             EditCommand("actBWorkEdt", QStringLiteral("Изменить запись")),
             DeleteCommand("actBWorkDel", QStringLiteral("Удалить дом")), Separator(), note, Separator(),
             CloseCommand()},
            true,
            false};
}

QAction* MenuAction(QWidget* owner, const char* name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

// A building row: a copy of the finding's record with the building.
TBadWorkRec BuildingRow(const TBadWorkRec& finding, const TBuildRec& build) {
    TBadWorkRec r = finding;
    r.ALevel = 1;
    r.ABuild = build;
    return r;
}

} // namespace

TdBadWorksForm::TdBadWorksForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session), BadWorksBars(), parent) {
    setObjectName(QStringLiteral("dBadWorksForm"));
    setWindowTitle(QStringLiteral("Факты выявления ненадлежащего качества работ"));

    FVST1 = new TVSTree(this);
    // Typing finds a row by any of its cells.
    FVST1->SetSearchAllColumns(true);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetDefaultRowHeight(20);
    FVST1->SetGridLines(true);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    AddVSTColumn(FVST1, 300, QStringLiteral("Документ, адрес"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 300, QStringLiteral("Описание"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 80, QStringLiteral("Администранивная ответственность"), 7, VSTColumnOptions,
                 Qt::AlignCenter);
    AddVSTColumn(FVST1, 80, QStringLiteral("Устранено"), 7, VSTColumnOptions, Qt::AlignCenter);
    AddVSTColumn(FVST1, 300, QStringLiteral("Файл"), 7, VSTColumnOptions, Qt::AlignLeft);
    Body()->addWidget(FVST1);

    TreeModel* model = FVST1->Model();
    model->OnGetText = [](const TreeNode& n, int column) {
        return BadWorkText(n.Rec<TBadWorkRec>(), column);
    };
    model->OnGetIcon = [this](const TreeNode& n, int column) {
        if (column != 0)
            return QIcon();
        return n.Rec<TBadWorkRec>().ALevel == 0 ? style()->standardIcon(QStyle::SP_FileIcon) : AddrImage(3);
    };
    model->OnGetBackground = [](const TreeNode& n, int) {
        return n.Rec<TBadWorkRec>().ALevel == 0 ? FindingBackground : QColor();
    };

    QAction* buildIns = MenuAction(this, "actBWorkBuildIns", QStringLiteral("Добавить здание"),
                                   QStringLiteral("Добавить здание"));
    QAction* buildDel = MenuAction(this, "actBWorkBuildDel", QStringLiteral("Удалить здание"), QString());
    QAction* fileAdd = MenuAction(this, "actBWorkFileAdd", QStringLiteral("Прикрепить файл"),
                                  QStringLiteral("Прикрепить файл"));
    QAction* fileDel = MenuAction(this, "actBWorkFileDel", QStringLiteral("Удалить прикрепленный файл"),
                                  QStringLiteral("Удалить прикрепленный файл"));
    addActions({buildIns, buildDel, fileAdd, fileDel});

    auto selectedLevel = [this](int level) {
        const TBadWorkRec* r = CurrBadWorkRec();
        return r && r->ALevel == level;
    };
    BindCommand(Action("actBWorkIns"), [this] { actInsExecute(); });
    BindCommand(
        Action("actBWorkEdt"), [this] { actEdtExecute(); }, [this] { return CurrBadWorkRec() != nullptr; });
    BindCommand(
        Action("actBWorkDel"), [this] { actDelExecute(); }, [this] { return CurrBadWorkRec() != nullptr; });
    BindCommand(
        buildIns, [this] { actBuildInsExecute(); }, [selectedLevel] { return selectedLevel(0); });
    BindCommand(
        buildDel, [this] { actBuildDelExecute(); }, [selectedLevel] { return selectedLevel(1); });
    BindCommand(
        fileAdd, [this] { actFileAddExecute(); },
        [this] {
            const TBadWorkRec* r = CurrBadWorkRec();
            return r && CanAttachFile(*r);
        });
    BindCommand(
        fileDel, [this] { actFileDelExecute(); },
        [this] {
            const TBadWorkRec* r = CurrBadWorkRec();
            return r && CanRemoveFile(*r);
        });
    BindCommand(Action("actNote"), [this] { EditYearlyNote(TRepNote::BadWorks, FCurrYear, OrgINN()); });

    VSTContextMenu(FVST1, QStringLiteral("pmBadWorks"),
                   {Action("actBWorkIns"), Action("actBWorkEdt"), Action("actBWorkDel"), nullptr, buildIns,
                    buildDel, nullptr, fileAdd, fileDel});

    Start();
}

TdBadWorksForm::~TdBadWorksForm() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

bool TdBadWorksForm::CanAttachFile(const TBadWorkRec& r) {
    return r.ALevel == 0 && r.ADocGUID.isEmpty() && ScanTransfer().IsConnected();
}

bool TdBadWorksForm::CanRemoveFile(const TBadWorkRec& r) {
    return r.ALevel == 0 && !r.ADocGUID.isEmpty() && ScanTransfer().IsConnected();
}

QString TdBadWorksForm::BadWorkText(const TBadWorkRec& r, int column) {
    if (r.ALevel == 1)
        return column == 0 ? BuildAddrText(r.ABuild) : QString();
    switch (column) {
    case 0:
        return r.ADocName + QStringLiteral(" №") + r.ADocNum + QStringLiteral(" от ") +
               LocaleDateText(r.ADocDate);
    case 1:
        return r.ADocNote;
    case 2:
        return r.AAdmCase ? QStringLiteral("+") : QString();
    case 3:
        return r.AElim ? QStringLiteral("+") : QString();
    case 4:
        return r.AFileName.isEmpty() ? QString() : r.AFileName + u'.' + r.AFileExt;
    }
    return {};
}

TBadWorkRec* TdBadWorksForm::CurrBadWorkRec() const {
    TreeNode* n = FVST1->GetFirstSelected();
    return n ? &n->Rec<TBadWorkRec>() : nullptr;
}

TreeNode* TdBadWorksForm::SelectedFinding() const {
    TreeNode* n = FVST1->GetFirstSelected();
    if (n && n->Rec<TBadWorkRec>().ALevel == 1)
        n = n->Parent();
    return n;
}

// The findings of the year, then the buildings of all of them in a second statement.
void TdBadWorksForm::RefreshData() {
    TreeModel* model = FVST1->Model();
    TreeUpdate update(model);
    model->Clear();
    const QString inn = StrToSQL(OrgINN());
    QSqlQuery q = TDM::current()->query(Format(QStringLiteral("SELECT\r\n"
                                                              "BW.bwork_id,\r\n"
                                                              "BW.doc_name,\r\n"
                                                              "BW.doc_num,\r\n"
                                                              "BW.doc_date,\r\n"
                                                              "BW.doc_note,\r\n"
                                                              "BW.doc_guid,\r\n"
                                                              "BW.file_name,\r\n"
                                                              "BW.file_ext,\r\n"
                                                              "BW.file_size,\r\n"
                                                              "BW.adm_case,\r\n"
                                                              "BW.eliminated\r\n"
                                                              "FROM Bad_works BW\r\n"
                                                              "WHERE BW.org_inn = %s AND ") +
                                                   ShownRows::FindingsOfYear(FCurrYear) +
                                                   QStringLiteral("\r\nORDER BY BW.doc_date DESC"),
                                               {inn}));
    QHash<qint32, TreeNode*> findings;
    while (q.next()) {
        TBadWorkRec r;
        r.ABWorkID = q.value(0).toInt();
        r.ADocName = q.value(1).toString();
        r.ADocNum = q.value(2).toString();
        r.ADocDate = VarToDateDef(q.value(3));
        r.ADocNote = q.value(4).toString();
        r.ADocGUID = q.value(5).toString();
        r.AFileName = q.value(6).toString();
        r.AFileExt = q.value(7).toString();
        r.AFileSize = q.value(8).toInt();
        r.AAdmCase = VarToBoolDef(q.value(9));
        r.AElim = VarToBoolDef(q.value(10));
        findings.insert(r.ABWorkID, model->AddChild(nullptr, std::move(r)));
    }
    if (!findings.isEmpty()) {
        QSqlQuery b = TDM::current()->query(Format(
            QStringLiteral("SELECT\r\nBB.bwork_id,\r\n") + BuildRowColumns() +
                QStringLiteral("\r\nFROM Buildings BL\r\n"
                               "INNER JOIN Bworks_builds BB ON (BL.HOUSEGUID = BB.HOUSEGUID)\r\n"
                               "INNER JOIN Bad_works BW ON (BW.bwork_id = BB.bwork_id)\r\n"
                               "WHERE BW.org_inn = %s AND ") +
                ShownRows::FindingsOfYear(FCurrYear) +
                QStringLiteral("\r\nORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build"),
            {inn}));
        while (b.next()) {
            TreeNode* finding = findings.value(b.value(0).toInt());
            if (finding)
                model->AddChild(finding, BuildingRow(finding->Rec<TBadWorkRec>(), ReadBuildRow(b, 1, 1)));
        }
    }
}

void TdBadWorksForm::actInsExecute() {
    TBadWorkRec r;
    r.ADocDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    if (!EditBadWork(r, amIns, OrgINN()))
        return;
    TreeModel* model = FVST1->Model();
    TreeNode* n = model->GetFirst() ? model->InsertNode(model->GetFirst(), amInsertBefore, std::move(r))
                                    : model->AddChild(nullptr, std::move(r));
    FVST1->SetFocusedCell(n, 0);
    FVST1->ScrollIntoView(n);
    actBuildInsExecute();
}

void TdBadWorksForm::actEdtExecute() {
    TreeNode* finding = SelectedFinding();
    if (!finding)
        return;
    TBadWorkRec& r = finding->Rec<TBadWorkRec>();
    if (!GuardGone(finding, [&] { return EditBadWork(r, amEdt, OrgINN()); }))
        return;
    // The building rows are copies of the finding.
    for (int i = 0; i < finding->ChildCount(); ++i) {
        TBadWorkRec& child = finding->Child(i)->Rec<TBadWorkRec>();
        child = BuildingRow(r, child.ABuild);
    }
    FVST1->Model()->InvalidateAll();
}

void TdBadWorksForm::actDelExecute() {
    TreeNode* finding = SelectedFinding();
    if (!finding)
        return;
    const TBadWorkRec r = finding->Rec<TBadWorkRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить запись \"%s\"?"), {r.ADocNote}))
        return;
    // The scan goes first: the finding is deleted only when the portal no longer has its file.
    if (!r.ADocGUID.isEmpty()) {
        if (!ScanTransfer().IsConnected())
            throw EDomarixError(
                QStringLiteral("Запись не удалена: прикрепленный файл нельзя удалить с портала, "
                               "передача файлов недоступна"));
        if (!RemoveScan(finding))
            return;
    }
    ExecExpectingRow(Format(QStringLiteral("DELETE FROM Bad_works WHERE bwork_id = %d AND org_INN = %s"),
                            {r.ABWorkID, StrToSQL(OrgINN())}),
                     finding);
    // The finding is gone with all its buildings: so are all its rows.
    FVST1->Model()->DeleteNode(finding);
}

void TdBadWorksForm::actBuildInsExecute() {
    TreeNode* finding = FVST1->GetFirstSelected();
    if (!finding || finding->Rec<TBadWorkRec>().ALevel != 0 || !FSession.selectBuilding)
        return;
    TBuildRec build;
    if (!FSession.selectBuilding(build))
        return;
    for (int i = 0; i < finding->ChildCount(); ++i) {
        if (finding->Child(i)->Rec<TBadWorkRec>().ABuild.AHOUSEGUID == build.AHOUSEGUID) {
            FVST1->SetFocusedCell(finding, 0);
            return;
        }
    }
    const TBadWorkRec& r = finding->Rec<TBadWorkRec>();
    ExecSQLFmt(QStringLiteral("INSERT INTO Bworks_builds (bwork_id, HOUSEGUID) VALUES (%d,%s)"),
               {r.ABWorkID, StrToSQL(build.AHOUSEGUID)});
    build.ALevel = 1;
    TreeModel* model = FVST1->Model();
    TreeNode* n = model->AddChild(finding, BuildingRow(r, build));
    model->SetExpanded(finding, true);
    FVST1->SetFocusedCell(n, 0);
    FVST1->ScrollIntoView(n);
}

void TdBadWorksForm::actBuildDelExecute() {
    TreeNode* n = FVST1->GetFirstSelected();
    if (!n || n->Rec<TBadWorkRec>().ALevel != 1)
        return;
    const TBadWorkRec& r = n->Rec<TBadWorkRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить здание %s\r\nиз списка обслуживаемых домов?"),
                       {BuildAddrText(r.ABuild)}))
        return;
    ExecSQLFmt(QStringLiteral("DELETE FROM Bworks_builds WHERE HOUSEGUID = %s AND bwork_id = %d"),
               {StrToSQL(r.ABuild.AHOUSEGUID), r.ABWorkID});
    FVST1->Model()->DeleteNode(n);
}

void TdBadWorksForm::actFileAddExecute() {
    TreeNode* finding = FVST1->GetFirstSelected();
    if (!finding || !CanAttachFile(finding->Rec<TBadWorkRec>()))
        return;
    const TScanTransfer& transfer = ScanTransfer();
    const QString path = transfer.askFile();
    if (path.isEmpty())
        return;
    TScanFile file;
    if (!ShowTransferResult(transfer.upload(path, file)))
        return;
    try {
        SetFileFields(finding, file.guid, file.name, file.ext, int(file.size));
    } catch (...) {
        // No file on the portal that no finding points at.
        try {
            ShowTransferResult(transfer.remove(file.ServerName()));
        } catch (...) {
        }
        throw;
    }
}

void TdBadWorksForm::actFileDelExecute() {
    TreeNode* finding = FVST1->GetFirstSelected();
    if (!finding || !CanRemoveFile(finding->Rec<TBadWorkRec>()))
        return;
    const TBadWorkRec& r = finding->Rec<TBadWorkRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить файл %s.%s с сервера?"), {r.AFileName, r.AFileExt}))
        return;
    RemoveScan(finding);
}

// No transaction is held while the portal is asked (it may take minutes), and no finding ever
// points at a file the portal no longer has: the finding lets go of its file first, in one
// statement that finds it still pointing at that file; then the portal deletes the file; when it
// did not, the finding takes the file back. Until then the file is in the portal's file area with
// no finding showing it.
bool TdBadWorksForm::RemoveScan(TreeNode* finding) {
    const TBadWorkRec r = finding->Rec<TBadWorkRec>();
    ExecExpectingRow(
        Format(QStringLiteral("UPDATE Bad_works SET doc_guid = '', file_name = '', file_ext = '', "
                              "file_size = 0 WHERE bwork_id = %d AND org_INN = %s AND doc_guid = %s"),
               {r.ABWorkID, StrToSQL(OrgINN()), StrToSQL(r.ADocGUID)}),
        finding);
    const auto takeBack = [&] {
        try {
            ExecSQLFmt(
                QStringLiteral("UPDATE Bad_works SET doc_guid = %s, file_name = %s, file_ext = %s, "
                               "file_size = %d WHERE bwork_id = %d AND doc_guid = ''"),
                {StrToSQL(r.ADocGUID), StrToSQL(r.AFileName), StrToSQL(r.AFileExt), r.AFileSize, r.ABWorkID});
        } catch (...) {
            // The finding no longer points at the file: the grid says so.
            ShowFileFields(finding, QString(), QString(), QString(), 0);
            throw;
        }
    };
    bool removed = false;
    try {
        removed = ShowTransferResult(ScanTransfer().remove(r.ADocGUID + u'.' + r.AFileExt));
    } catch (...) {
        // The portal's error is the one the user is told.
        try {
            takeBack();
        } catch (...) {
        }
        throw;
    }
    if (!removed) {
        takeBack();
        return false;
    }
    ShowFileFields(finding, QString(), QString(), QString(), 0);
    return true;
}

void TdBadWorksForm::WriteFileFields(int bworkId, const QString& guid, const QString& name,
                                     const QString& ext, int size) {
    ExecSQLFmt(
        QStringLiteral("UPDATE Bad_works SET doc_guid = %s, file_name = %s, file_ext = %s, file_size = %d "
                       "WHERE bwork_id = %d"),
        {StrToSQL(guid), StrToSQL(name), StrToSQL(ext), size, bworkId});
}

void TdBadWorksForm::SetFileFields(TreeNode* finding, const QString& guid, const QString& name,
                                   const QString& ext, int size) {
    WriteFileFields(finding->Rec<TBadWorkRec>().ABWorkID, guid, name, ext, size);
    ShowFileFields(finding, guid, name, ext, size);
}

void TdBadWorksForm::ShowFileFields(TreeNode* finding, const QString& guid, const QString& name,
                                    const QString& ext, int size) {
    TBadWorkRec& r = finding->Rec<TBadWorkRec>();
    r.ADocGUID = guid;
    r.AFileName = name;
    r.AFileExt = ext;
    r.AFileSize = size;
    for (int i = 0; i < finding->ChildCount(); ++i) {
        TBadWorkRec& child = finding->Child(i)->Rec<TBadWorkRec>();
        child = BuildingRow(r, child.ABuild);
    }
    FVST1->Model()->InvalidateAll();
}
