/*
 * Builds the findings window on the shared list window, with FindingsDesc as its register and
 * EditBadWork as its editor. Rows have two levels: level 0 is a finding, and level 1 is a building
 * linked to it. The actions added here link and unlink buildings and attach and remove a finding's
 * scan. Each of these writes to the database at once and then updates the tree in place. File work
 * goes through ScanTransfer(), and the file actions are enabled only while it is connected.
 * RemoveScan orders the database and portal steps so that a finding never points at a file the
 * portal has deleted.
 */
#include "dBadWorks.h"

#include "BadWorkRec.h"
#include "CommandRules.h"
#include "FindingsDesc.h"
#include "HSDialogs.h"
#include "ScanTransfer.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "YearlyNote.h"
#include "eBadWork.h"

#include <QAction>

namespace {

// The list's own commands; the note command is given its hint here.
QList<TCommandSpec> BadWorksCommands() {
    TCommandSpec note = NoteCommand();
    note.hint = QStringLiteral("Примечание");
    return {AddCommand("actBWorkIns", QStringLiteral("Добавить дом")),
            EditCommand("actBWorkEdt", QStringLiteral("Изменить запись")),
            DeleteCommand("actBWorkDel", QStringLiteral("Удалить дом")),
            Separator(),
            note,
            Separator(),
            CloseCommand()};
}

// Gives the action its object name, so it can be found by name, and uses the hint as both tooltip
// and status tip. An empty hint leaves both empty, as for "Удалить здание".
QAction* MenuAction(QWidget* owner, const char* name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

} // namespace

TdBadWorksForm::TdBadWorksForm(TRegisterSession session, QWidget* parent)
    : TListWindow(std::move(session), FindingsDesc::List(), EditBadWork, BadWorksCommands(), parent) {
    QAction* buildIns = MenuAction(this, "actBWorkBuildIns", QStringLiteral("Добавить здание"),
                                   QStringLiteral("Добавить здание"));
    QAction* buildDel = MenuAction(this, "actBWorkBuildDel", QStringLiteral("Удалить здание"), QString());
    QAction* fileAdd = MenuAction(this, "actBWorkFileAdd", QStringLiteral("Прикрепить файл"),
                                  QStringLiteral("Прикрепить файл"));
    QAction* fileDel = MenuAction(this, "actBWorkFileDel", QStringLiteral("Удалить прикрепленный файл"),
                                  QStringLiteral("Удалить прикрепленный файл"));
    addActions({buildIns, buildDel, fileAdd, fileDel});

    // A building can be added only on a finding row (level 0) and removed only on a building row
    // (level 1).
    auto selectedLevel = [this](int level) {
        const TBadWorkRec* r = CurrBadWorkRec();
        return r && r->ALevel == level;
    };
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
    // The note is stored per register, year and organization.
    BindCommand(Action("actNote"), [this] { EditYearlyNote(TRepNote::BadWorks, FCurrYear, OrgINN()); });

    VSTContextMenu(VST1(), QStringLiteral("pmBadWorks"),
                   {Action("actBWorkIns"), Action("actBWorkEdt"), Action("actBWorkDel"), nullptr, buildIns,
                    buildDel, nullptr, fileAdd, fileDel});

    // Start runs only after every action is bound and the context menu is built.
    Start();
}

bool TdBadWorksForm::CanAttachFile(const TBadWorkRec& r) {
    // A file can be attached only to a finding with no file yet; a removal needs one. Both also
    // need every transfer routine set.
    return r.ALevel == 0 && r.ADocGUID.isEmpty() && ScanTransfer().IsConnected();
}

bool TdBadWorksForm::CanRemoveFile(const TBadWorkRec& r) {
    return r.ALevel == 0 && !r.ADocGUID.isEmpty() && ScanTransfer().IsConnected();
}

QString TdBadWorksForm::BadWorkText(const TBadWorkRec& r, int column) {
    return FindingsDesc::CellText(r, column);
}

TBadWorkRec* TdBadWorksForm::CurrBadWorkRec() const {
    return CurrentRec<TBadWorkRec>();
}

void TdBadWorksForm::RowAdded(TreeNode&) {
    actBuildInsExecute();
}

// A finding without a file is deleted directly. One with a file is deleted only after RemoveScan
// succeeds. If the transfer is not connected, the method throws instead of deleting, so that no
// file is left on the portal without its finding.
bool TdBadWorksForm::BeforeDelete(TreeNode& finding) {
    if (finding.Rec<TBadWorkRec>().ADocGUID.isEmpty())
        return true;
    if (!ScanTransfer().IsConnected())
        throw EDomarixError(QStringLiteral("Запись не удалена: прикрепленный файл нельзя удалить с портала, "
                                           "передача файлов недоступна"));
    return RemoveScan(&finding);
}

// Returns without doing anything when the selected row is not a finding or the session offers no
// building picker. If the picked building is already linked, its row is only focused, so no
// duplicate link is written.
void TdBadWorksForm::actBuildInsExecute() {
    TreeNode* finding = VST1()->GetFirstSelected();
    if (!finding || finding->Rec<TBadWorkRec>().ALevel != 0 || !FSession.selectBuilding)
        return;
    TBuildRec build;
    if (!FSession.selectBuilding(build))
        return;
    for (int i = 0; i < finding->ChildCount(); ++i) {
        if (finding->Child(i)->Rec<TBadWorkRec>().ABuild.AHOUSEGUID == build.AHOUSEGUID) {
            VST1()->SetFocusedCell(finding, 0);
            return;
        }
    }
    const TBadWorkRec& r = finding->Rec<TBadWorkRec>();
    // The link is written before the tree changes, so if the statement throws, no row is added.
    Rows()->Run(FindingsDesc::LinkSQL(r.ABWorkID, build.AHOUSEGUID));
    // The building row has level 1, which is what enables "Удалить здание" on it.
    build.ALevel = 1;
    TreeNode* n = RowsOf<TBadWorkRec>().AddRow(finding, FindingsDesc::BuildingRow(r, build));
    Rows()->SetExpanded(finding, true);
    VST1()->SetFocusedCell(n, 0);
    VST1()->ScrollIntoView(n);
}

void TdBadWorksForm::actBuildDelExecute() {
    TreeNode* n = VST1()->GetFirstSelected();
    if (!n || n->Rec<TBadWorkRec>().ALevel != 1)
        return;
    const TBadWorkRec& r = n->Rec<TBadWorkRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить здание %s\r\nиз списка обслуживаемых домов?"),
                       {BuildAddrText(r.ABuild)}))
        return;
    // The statement runs first; the node goes only when the unlink succeeded.
    Rows()->Run(FindingsDesc::UnlinkSQL(r.ABWorkID, r.ABuild.AHOUSEGUID));
    Rows()->DeleteNode(n);
}

// The file is uploaded first and its fields written afterwards. If writing fails, the uploaded
// file is deleted from the portal, any error from that deletion is swallowed, and the original
// exception is rethrown.
void TdBadWorksForm::actFileAddExecute() {
    TreeNode* finding = VST1()->GetFirstSelected();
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
    TreeNode* finding = VST1()->GetFirstSelected();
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
    // A copy of the record, because ShowFileFields later clears the same record in place while r
    // still needs the old file fields.
    const TBadWorkRec r = finding->Rec<TBadWorkRec>();
    // Releases the file in the database before the portal is asked to delete it.
    GuardGone(finding, [&] { Rows()->Run(FindingsDesc::ReleaseFileSQL(r, OrgINN()), true); });
    // If taking the file back fails, the grid is cleared to match the database, in which the
    // finding no longer has the file, and the error is rethrown.
    const auto takeBack = [&] {
        try {
            Rows()->Run(FindingsDesc::TakeBackFileSQL(r));
        } catch (...) {
            // The finding no longer points at the file: the grid says so.
            ShowFileFields(finding, QString(), QString(), QString(), 0);
            throw;
        }
    };
    bool removed = false;
    // If the portal call throws, takeBack's own error is swallowed so that the portal's exception
    // is the one that propagates.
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
    // The portal refused: the finding keeps its file, and false tells BeforeDelete to keep the
    // finding.
    if (!removed) {
        takeBack();
        return false;
    }
    ShowFileFields(finding, QString(), QString(), QString(), 0);
    return true;
}

// The database is written first, so the record and the grid change only if the statement
// succeeded.
void TdBadWorksForm::SetFileFields(TreeNode* finding, const QString& guid, const QString& name,
                                   const QString& ext, int size) {
    Rows()->Run(FindingsDesc::FileSQL(finding->Rec<TBadWorkRec>().ABWorkID, guid, name, ext, size));
    ShowFileFields(finding, guid, name, ext, size);
}

// Changes only the shown record, not the database. ShowAbove then refreshes the rows the list
// shows with it.
void TdBadWorksForm::ShowFileFields(TreeNode* finding, const QString& guid, const QString& name,
                                    const QString& ext, int size) {
    TBadWorkRec& r = finding->Rec<TBadWorkRec>();
    r.ADocGUID = guid;
    r.AFileName = name;
    r.AFileExt = ext;
    r.AFileSize = size;
    ShowAbove(FindingsDesc::List(), *finding);
}
