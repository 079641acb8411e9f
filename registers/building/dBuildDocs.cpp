/*
 * Adds to the document register a status column and three commands. They attach the current
 * document to the current building or detach it, attach it to all buildings of the organization,
 * or detach it from all of them. Only documents of group type 1 are marked. MarkAttachedDocs reads
 * the building's attached guids from Build_docs and sets ADocUsed, and the status text and colour
 * read that flag. Each command writes its SQL, then sets or flips the flag in memory and repaints
 * only the current row.
 */
#include "dBuildDocs.h"

#include "CommandRules.h"
#include "DataMod.h"
#include "Format.h"
#include "HSDialogs.h"
#include "SQLUtils.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QSqlQuery>
#include <QToolBar>

namespace {

// The index at which the constructor's added status column is drawn.
constexpr int ColStatus = 4;
const QColor AttachedColor(0, 128, 128);

QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

} // namespace

TdBuildDocsForm::TdBuildDocsForm(TRegisterSession session, QWidget* parent)
    : TDocRegisterForm(std::move(session), {1, true, "actDocAdd", "actDocDel"}, parent) {
    setObjectName(QStringLiteral("dBuildDocsForm"));
    AddVSTColumn(VST1(), 300, QStringLiteral("Статус"), 7, VSTColumnOptions, Qt::AlignLeft);
    TreeModel* docs = VST1()->Model();
    // The base text handler is captured before it is replaced, so every column other than the
    // status keeps its own text.
    const auto baseText = docs->OnGetText;
    docs->OnGetText = [this, baseText](const TreeNode& n, int column) {
        return column == ColStatus ? StatusText(n.Rec<TDocRec>()) : baseText(n, column);
    };
    docs->OnGetTextColor = [this](const TreeNode& n, int column) {
        return column == ColStatus && ShowsAttached(n.Rec<TDocRec>()) ? AttachedColor : QColor();
    };

    FActDocAddDel = MakeAction(this, "actDocAddDel", QStringLiteral("Прикрепить/открепить к текущему дому"),
                               QStringLiteral("Прикрепить/открепить документ к текущему дому"));
    FActDocAddAll = MakeAction(this, "actDocAddAll", QStringLiteral("Прикрепить ко всем домам"),
                               QStringLiteral("Прикрепить документ ко всем домам"));
    FActDocDelAll = MakeAction(this, "actDocDelAll", QStringLiteral("Открепить от всех домов"),
                               QStringLiteral("Открепить документ от всех домов"));
    BindCommand(
        FActDocAddDel, [this] { actDocAddDelExecute(); }, [this] { return actDocAddDelUpdate(); });
    BindCommand(
        FActDocAddAll, [this] { actDocAddAllExecute(); }, [this] { return CurrDocRec() != nullptr; });
    BindCommand(
        FActDocDelAll, [this] { actDocDelAllExecute(); }, [this] { return CurrDocRec() != nullptr; });
    FActDocAddDel->setIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
    // On the toolbar too, before "Закрыть".
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("tbCommands")); bar && Action("actClose")) {
        bar->insertAction(Action("actClose"), FActDocAddDel);
        bar->insertSeparator(Action("actClose"));
    }
    pmBuildDoc()->addSeparator();
    pmBuildDoc()->addAction(FActDocAddDel);
    pmBuildDoc()->addSeparator();
    pmBuildDoc()->addAction(FActDocAddAll);
    pmBuildDoc()->addAction(FActDocDelAll);
    // A double click attaches or detaches only while a building, a group and a document are all
    // current.
    connect(VST1(), &QAbstractItemView::doubleClicked, this, [this] {
        if (actDocAddDelUpdate())
            FActDocAddDel->trigger();
    });

    // Started last, once the column, the handlers and the commands are in place.
    StartDocs();
}

QString TdBuildDocsForm::StatusText(const TDocRec& r) const {
    // Without a building, the status is empty for every document.
    if (!HasBuilding())
        return QString();
    return r.ADocUsed ? QStringLiteral("Документ отображается на странице дома")
                      : QStringLiteral("Документ не отображается на странице дома");
}

void TdBuildDocsForm::DocAdded() {
    const TDocGroupRec* group = CurrDocGroupRec();
    const TDocRec* r = CurrDocRec();
    // Offers attaching only for a document of a type-1 group that is not yet attached, and only
    // while a building is chosen.
    if (!group || !r || group->ADGrType != 1 || !HasBuilding() || r->ADocUsed)
        return;
    // The two %s before the dot take the file name and the extension, so "act" and "pdf" show as
    // act.pdf.
    if (MsgConfirmFmt(QStringLiteral("Прикрепить документ %s.%s к текущему дому\r\n%s?"),
                      {r->AFileName, r->AFileExt, BuildAddrText(FCurrBuild)}))
        actDocAddDelExecute();
}

bool TdBuildDocsForm::actDocAddDelUpdate() const {
    return HasBuilding() && CurrDocGroupRec() && CurrDocRec();
}

QString TdBuildDocsForm::MarksJoin() const {
    // Returns no join without a building. With a building, it joins the Build_docs rows of that
    // building by doc_guid.
    if (!HasBuilding())
        return QString();
    return Format(
        QStringLiteral("LEFT OUTER JOIN Build_docs BD ON (BD.doc_guid = DC.doc_guid AND BD.HOUSEGUID = "
                       "%s)\r\n"),
        {StrToSQL(FCurrBuild.AHOUSEGUID)});
}

void TdBuildDocsForm::MarkAttachedDocs() {
    TreeModel* model = VST1()->Model();
    // Nothing is marked without a building or while the tree is empty.
    if (!HasBuilding() || model->RootNodeCount() == 0)
        return;
    QSqlQuery q = TDM::current()->query(Format(QStringLiteral("SELECT\r\n"
                                                              "doc_guid\r\n"
                                                              "FROM Build_docs\r\n"
                                                              "WHERE HOUSEGUID = %s"),
                                               {StrToSQL(FCurrBuild.AHOUSEGUID)}));
    QSet<QString> attached;
    while (q.next())
        attached.insert(q.value(0).toString());
    // Walks the nodes from GetFirst through GetNext. Only records of group type 1 get their flag
    // set; others keep theirs.
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        auto& r = n->Rec<TDocRec>();
        if (r.ADGrType == 1)
            r.ADocUsed = attached.contains(r.ADocGUID);
    }
    model->InvalidateAll();
}

void TdBuildDocsForm::RepaintCurrDoc() {
    VST1()->Model()->InvalidateNode(CurrDocNode());
}

void TdBuildDocsForm::actDocAddDelExecute() {
    const TDocGroupRec* group = CurrDocGroupRec();
    TDocRec* r = CurrDocRec();
    if (!group || !r || group->ADGrType != 1 || !HasBuilding())
        return;
    // The current flag chooses the statement: an attached document is deleted from Build_docs, and
    // a detached one is inserted.
    if (r->ADocUsed)
        ExecSQLFmt(QStringLiteral("DELETE FROM Build_docs WHERE HOUSEGUID = %s AND doc_guid = %s"),
                   {StrToSQL(FCurrBuild.AHOUSEGUID), StrToSQL(r->ADocGUID)});
    else
        ExecSQLFmt(QStringLiteral("INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES (%s,%s)"),
                   {StrToSQL(FCurrBuild.AHOUSEGUID), StrToSQL(r->ADocGUID)});
    // The flag is flipped after the statement, and only the current row is repainted.
    r->ADocUsed = !r->ADocUsed;
    RepaintCurrDoc();
}

void TdBuildDocsForm::actDocAddAllExecute() {
    TDocRec* r = CurrDocRec();
    if (!r)
        return;
    // The procedure receives the organization INN and the document guid. In memory, only the
    // current document's flag changes.
    ExecSQLFmt(QStringLiteral("call pr_Doc_Builds_All_Add (%s, %s)"),
               {StrToSQL(OrgINN()), StrToSQL(r->ADocGUID)});
    // Without a building the status column shows nothing, so the flag is left as it was.
    if (HasBuilding())
        r->ADocUsed = true;
    RepaintCurrDoc();
}

void TdBuildDocsForm::actDocDelAllExecute() {
    TDocRec* r = CurrDocRec();
    if (!r)
        return;
    ExecSQLFmt(QStringLiteral("call pr_Doc_Builds_All_Del (%s, %s)"),
               {StrToSQL(OrgINN()), StrToSQL(r->ADocGUID)});
    // The same as attaching to all buildings, but the flag is cleared for the current building.
    if (HasBuilding())
        r->ADocUsed = false;
    RepaintCurrDoc();
}
