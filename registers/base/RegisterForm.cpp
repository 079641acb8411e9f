/*
 * Builds the register window: the toolbar rows come from CreateRegisterToolBars, and the save,
 * cancel, close and building commands are bound to the window. Switching building or year always
 * goes through CheckSaved. Only after that are the session's current values updated and
 * RefreshData run. Save, RecordGone and ReloadAfterGone share FUnSaved and FReloadPending.
 * Together they let a record found gone leave its grid at once, while the list reloads only after
 * the failing command has unwound and only when nothing is unsaved.
 */
#include "RegisterForm.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "HSDialogs.h"
#include "SQLUtils.h"
#include "TreeModel.h"
#include "VSTEditors.h"
#include "VSTree.h"
#include "YearList.h"

#include <QAction>
#include <QComboBox>
#include <QTimer>
#include <QVBoxLayout>

// The connection falls back to TDM::current() when the session brings none. The organization's INN
// and name are read here once and kept.
TRegisterForm::TRegisterForm(TRegisterSession session, const TRegisterBars& bars, QWidget* parent)
    : TMDIChildForm(parent), FSession(std::move(session)),
      FConnection(FSession.connection ? FSession.connection : TDM::current()), FOrgINN(FSession.OrgINN()),
      FOrgName(FSession.OrgName()) {
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FBars = CreateRegisterToolBars(this, FLayout, bars);

    // Save and Cancel start disabled because FUnSaved is false at opening; UnSaved() is passed as
    // their second callable.
    if (QAction* a = actSave()) {
        BindCommand(
            a, [this] { Save(); }, [this] { return UnSaved(); });
        a->setEnabled(false);
    }
    if (QAction* a = actCancel()) {
        BindCommand(
            a, [this] { actCancelExecute(); }, [this] { return UnSaved(); });
        a->setEnabled(false);
    }
    if (QAction* a = actClose())
        BindCommand(a, [this] { CloseWindow(); });
    if (QAction* a = actGetBuild())
        BindCommand(a, [this] { actGetBuildExecute(); });
    if (FBars.edYear) {
        // QComboBox::activated fires only on the user's choice, so ShowYear's setCurrentIndex
        // never comes back here.
        connect(FBars.edYear, &QComboBox::activated, this, [this] {
            // The list's own signal: errors of the load go to the command error handler.
            RunCommand([this] { edYearCloseUp(); });
        });
    }
}

TDM& TRegisterForm::Connection() const {
    // Reached when neither the session nor TDM::current() gave a connection.
    if (!FConnection)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    return *FConnection;
}

void TRegisterForm::Start() {
    if (FBars.edYear) {
        FillYearList(FBars.edYear, FSession.CurrentYear());
        // FCurrYear is read back from the list, so it equals the year the list ended on after
        // filling.
        FCurrYear = FBars.edYear->currentText().toInt();
    }
    // A building register loads nothing until it has a building; SetCurrBuild runs RefreshData.
    // With no session building the grid stays empty until the user chooses one.
    if (FBars.actGetBuild) {
        const TBuildRec current = FSession.CurrentBuild();
        if (!current.isEmpty())
            SetCurrBuild(current);
    } else {
        RefreshData();
    }
}

void TRegisterForm::EndCellEdits() {
    // Every TVSTree below the window is found, not only direct children.
    const QList<TVSTree*> grids = findChildren<TVSTree*>();
    for (TVSTree* grid : grids)
        EndCellEdit(grid);
}

bool TRegisterForm::CheckSaved(bool nameWindow) {
    EndCellEdits();
    if (!UnSaved())
        return true;
    // For example, the default question becomes "Сохранить изменения", a line break, then the
    // building's one-line address and "?".
    QString question = Format(FSaveQuestion, {BuildAddrText(FCurrBuild)});
    if (nameWindow)
        question += Format(QStringLiteral("\r\nОкно: %s"), {windowTitle()});
    switch (MsgYesNoCancel(question)) {
    case mrYes:
        // An error of the save ends the switch with the changes kept.
        Save();
        return true;
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TRegisterForm::Save() {
    EndCellEdits();
    try {
        SaveChanges();
    } catch (const ERecordGone&) {
        // The save loop raises it once it has written every other change: what the user typed is
        // stored, and the rows of the records that are gone have left the grid.
        FUnSaved = false;
        // The reload is scheduled before rethrowing, so the command still ends with the gone
        // record's message.
        ReloadAfterGone();
        throw;
    }
    // Reached only when SaveChanges returned; any other exception leaves FUnSaved true and the
    // changes kept.
    FUnSaved = false;
}

void TRegisterForm::ExecExpectingRow(const QString& sql, TreeNode* row) {
    GuardGone(row, [&sql] { ExecSQLExpectRow(sql); });
}

void TRegisterForm::RecordGone(TreeNode* row) {
    if (row) {
        const QList<TVSTree*> grids = findChildren<TVSTree*>();
        for (TVSTree* grid : grids) {
            // Only the first grid whose model holds the row is handled.
            TreeModel* model = grid->Model();
            if (!model->Contains(row))
                continue;
            // An editor open on the row (or a row below it) goes with it; one on another row keeps
            // its text.
            for (TreeNode* n = grid->IsEditing() ? grid->EditNodeAt() : nullptr; n; n = n->Parent()) {
                if (n == row) {
                    // The editor is cancelled before DeleteNode removes the node it edits.
                    grid->CancelEditNode(false);
                    break;
                }
            }
            model->DeleteNode(row);
            break;
        }
    }
    // Runs even with a null row, so the list still reloads.
    ReloadAfterGone();
}

void TRegisterForm::ReloadAfterGone() {
    // Several gone records met in one command lead to a single reload.
    if (FReloadPending)
        return;
    FReloadPending = true;
    // Not now: the failing command may be walking the rows the reload replaces.
    QTimer::singleShot(0, this, [this] {
        FReloadPending = false;
        // UnSaved is checked when the timer fires, after the command has finished.
        if (UnSaved())
            return;
        // Errors of the reload go to the command error handler.
        RunCommand([this] { RefreshData(); });
    });
}

void TRegisterForm::SetCurrBuild(const TBuildRec& build) {
    // Only the GUID is compared.
    if (build.AHOUSEGUID == FCurrBuild.AHOUSEGUID)
        return;
    // CheckSaved may throw from a failed save, leaving the building unchanged.
    if (!CheckSaved())
        return;
    FCurrBuild = build;
    if (FSession.setCurrentBuild)
        FSession.setCurrentBuild(build);
    ShowBuildingCaption();
    // The user either saved or answered No, so the old building's edits are dropped with the
    // reload.
    FUnSaved = false;
    RefreshData();
}

void TRegisterForm::SetCurrYear(int year) {
    if (year == FCurrYear)
        return;
    // The list goes back to the year the grid shows when the user cancels or the save fails.
    bool leave = false;
    try {
        leave = CheckSaved();
    } catch (...) {
        ShowYear(FCurrYear);
        throw;
    }
    if (!leave) {
        ShowYear(FCurrYear);
        return;
    }
    // FCurrYear is set before RefreshData so that the load is sent for the new year.
    FCurrYear = year;
    ShowYear(year);
    if (FSession.setCurrentYear)
        FSession.setCurrentYear(year);
    FUnSaved = false;
    RefreshData();
}

void TRegisterForm::ShowYear(int year) {
    if (FBars.edYear && FBars.edYear->currentText().toInt() != year)
        FBars.edYear->setCurrentIndex(FBars.edYear->findText(QString::number(year)));
}

void TRegisterForm::edYearCloseUp() {
    SetCurrYear(FBars.edYear->currentText().toInt());
}

void TRegisterForm::actCancelExecute() {
    if (!MsgConfirm(QStringLiteral("Отменить все изменения?"), nullptr, 12, -10))
        return;
    EndCellEdits();
    // Open cell edits end first, so their text is reverted too and not written after the revert.
    RevertAll();
    FUnSaved = false;
}

void TRegisterForm::actGetBuildExecute() {
    if (!FSession.selectBuilding)
        return;
    // The dialog gets a copy, so cancelling leaves FCurrBuild untouched.
    TBuildRec build = FCurrBuild;
    if (FSession.selectBuilding(build))
        SetCurrBuild(build);
}

void TRegisterForm::ShowBuildingCaption() {
    if (FBars.actGetBuild && FAddressOnBuildCommand)
        FBars.actGetBuild->setText(HasBuilding() ? BuildAddrText(FCurrBuild)
                                                 : QStringLiteral("Выберите дом"));
}
