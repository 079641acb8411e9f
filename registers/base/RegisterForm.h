#pragma once

#include "BuildRec.h"
#include "Errors.h"
#include "MDIChild.h"
#include "RegisterSession.h"
#include "RegisterToolBars.h"

#include <QBoxLayout>
#include <QString>

class QAction;
class QComboBox;
class TDM;
class TreeNode;

// The base of the register windows: the toolbar rows built from a description, the current
// building and reporting year shared with the main window, the unsaved state and the commands
// that every register handles the same way.
//
//  - "Выберите дом" lets the user choose a building of the served stock; SetCurrBuild switches to
//    it (nothing for the building shown; with unsaved changes the save question is asked first).
//  - The year list switches the reporting year when it closes on another year; with unsaved
//    changes the same question is asked first.
//  - "Сохранить" ends the active cell edit and runs SaveChanges; "Отмена" asks
//    "Отменить все изменения?" and runs RevertAll; both are enabled while UnSaved().
//  - "Закрыть", the frame's button and closing the main window close the window; with unsaved
//    changes the save question is asked first, and "Отмена" (or a failed save) keeps it open.
//
// A window works for the organization current when it opened, and for its own building and year:
// every statement it sends takes them from the window, never from the main window at that moment.
// An UPDATE or DELETE that finds no row is reported: the row of the record that is gone leaves the
// grid, and the list reloads unless the window holds unsaved edits (those are never dropped
// without a question; they stay and can be saved).
//
// A register describes its bars, builds its grids, and calls Start() at the end of its constructor.
class TRegisterForm : public TMDIChildForm {
    Q_OBJECT
public:
    TRegisterForm(TRegisterSession session, const TRegisterBars& bars, QWidget* parent = nullptr);

    // Closing may come from elsewhere (another organization chosen, the main window closed): the
    // question names the window as well as the building.
    bool ConfirmClose() override { return CheckSaved(true); }

    const TBuildRec& CurrBuild() const { return FCurrBuild; }
    void SetCurrBuild(const TBuildRec& build);
    int CurrYear() const { return FCurrYear; }
    // Switches the reporting year as the year list does when it closes on `year`.
    void SetCurrYear(int year);
    // Whether the window holds changes not yet saved.
    virtual bool UnSaved() const { return FUnSaved; }

    QAction* Action(const char* name) const { return FBars.Action(name); }
    QAction* actSave() const { return Action("actSave"); }
    QAction* actCancel() const { return Action("actCancel"); }
    QAction* actClose() const { return Action("actClose"); }
    QAction* actGetBuild() const { return FBars.actGetBuild; }
    QComboBox* edYear() const { return FBars.edYear; }

protected:
    // Loads what the window shows for the current building and year.
    virtual void RefreshData() = 0;
    // Writes the changes (the save loop of the register); an error ends the command. ERecordGone
    // may come only after every other change was written (as SaveRows raises it): the window then
    // counts as saved and reloads.
    virtual void SaveChanges() {}
    // Restores the values as loaded or last saved.
    virtual void RevertAll() {}
    // Whether the window has a building: windows of a building load nothing without one.
    bool HasBuilding() const { return !FCurrBuild.AHOUSEGUID.isEmpty(); }
    // The organization the window works for.
    const QString& OrgINN() const { return FOrgINN; }
    // The connection the window's statements go to, taken from the session when it opened.
    TDM& Connection() const;
    const QString& OrgName() const { return FOrgName; }
    // Runs an UPDATE or DELETE of the record that `row` shows. When it finds no row, the record is
    // gone (RecordGone) and ERecordGone ends the command with its message.
    void ExecExpectingRow(const QString& sql, TreeNode* row);
    // Runs `edit` (an editor of the record that `row` shows); when the editor found the record gone,
    // as above.
    template <class F> auto GuardGone(TreeNode* row, F edit) {
        try {
            return edit();
        } catch (const ERecordGone&) {
            RecordGone(row);
            throw;
        }
    }
    // The record that `row` shows (with the rows below it) is no longer in the database: the row
    // leaves its grid at once, and the list is reloaded once the command has ended, unless the
    // window holds unsaved edits.
    void RecordGone(TreeNode* row);

    // The layout below the toolbars, for the window's grids.
    QBoxLayout* Body() const { return FLayout; }
    // Fills the year list, then opens on the session's building (building registers) or loads.
    void Start();
    // Ends the active cell edit of every grid of the window, so that its text counts.
    void EndCellEdits();
    // Asks the save question when there are unsaved changes; false when the user cancels.
    bool CheckSaved(bool nameWindow = false);
    // The save command's work: ends the edits, saves, clears FUnSaved.
    void Save();

    // The question asked before leaving a building or year with unsaved changes; "%s" is the
    // one-line address of the building shown.
    QString FSaveQuestion = QStringLiteral("Сохранить изменения \r\n%s?");
    // Whether the building command shows the address of the building shown.
    bool FAddressOnBuildCommand = true;

    TRegisterSession FSession;
    TDM* const FConnection;
    const QString FOrgINN;
    const QString FOrgName;
    TBuildRec FCurrBuild;
    int FCurrYear = 0;
    bool FUnSaved = false;

private:
    void actCancelExecute();
    void actGetBuildExecute();
    void edYearCloseUp();
    void ShowBuildingCaption();
    void ShowYear(int year);
    // Reloads the list after a record was found gone, once the failing command has unwound and only
    // when nothing is left unsaved: a reload would throw typed values away.
    void ReloadAfterGone();

    TRegisterToolBars FBars;
    QBoxLayout* FLayout;
    bool FReloadPending = false;
};
