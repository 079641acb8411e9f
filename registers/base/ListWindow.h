#pragma once

#include "ListDesc.h"
#include "RegisterWindow.h"

class QLabel;

// The window of a list edited in a dialog (ListDesc.h): its grid shows the rows model of the
// list's description; "add" opens the editor on a new record and lists it once written, "edit"
// (and, where the list says so, a double click) opens it on the selected row, "delete" asks the description's
// question and runs its statement. The editor or the delete finding its record gone takes the row off and
// reads the list again ("Запись не найдена…"). Nothing is ever left unsaved.
//
// A list shown per section has the sections' grid at its left and a label above the rows naming
// the section selected; only that section's rows are shown, and only a section that holds rows
// takes new ones (in a building's register, only with a building).
class TListWindow : public TRegisterWindow {
    Q_OBJECT
public:
    ~TListWindow() override;

    // The sections' grid and the label naming the section shown; nullptr without sections.
    TVSTree* SectionsGrid() const { return FVST2; }
    QLabel* SectionLabel() const { return FLabel; }
    // The record of the selected row; nullptr when none is selected.
    template <class R> R* CurrentRec() const { return RecOf<R>(VST1()); }
    // The selected section; nullptr when none is.
    template <class S> const S* CurrentSection() const { return FVST2 ? RecOf<S>(FVST2) : nullptr; }

protected:
    template <class R, class S>
    TListWindow(TRegisterSession session, const TListDesc<R, S>& list,
                std::type_identity_t<TListEditor<R>> editor, QList<TCommandSpec> commands, QWidget* parent)
        : TRegisterWindow(std::move(session), *list.rows, std::move(commands), parent) {
        TListOps ops;
        ops.insertCommand = list.insertCommand;
        ops.editCommand = list.editCommand;
        ops.editWithoutRow = list.editWithoutRow;
        ops.editOnDoubleClick = list.editOnDoubleClick;
        ops.deleteCommand = list.deleteCommand;
        ops.insert = [this, &list, editor](const TreeNode* section) -> TreeNode* {
            auto& rows = RowsOf<R>();
            const TEditTarget target = Target();
            R r = list.newRecord(target, section ? &section->Rec<S>() : nullptr);
            if (!editor(r, amIns, target))
                return nullptr;
            return list.newRowsFirst ? rows.AddFirstRow(std::move(r)) : rows.AddRow(nullptr, std::move(r));
        };
        ops.edit = [this, &list, editor](TreeNode& row) {
            R r = row.Rec<R>();
            if (!editor(r, amEdt, Target()))
                return;
            RowsOf<R>().ReplaceRow(row, std::move(r));
            ShowAbove(list, row);
        };
        if (list.showsAbove)
            ops.showsAbove = [&list](const TreeNode& row) { return list.showsAbove(row.Rec<R>()); };
        ops.deleteQuestion = [&list](const TreeNode& row) { return list.rows->deleteQuestion(row.Rec<R>()); };
        ops.deleteSQL = [this, &list](const TreeNode& row) {
            return list.rows->deleteSQL(row.Rec<R>(), RowsOf<R>().Scope());
        };
        if (list.sections) {
            ops.sectionsLook = LookOf(*list.sections);
            ops.makeSections = [&list](TDM& dm) -> TRowsModel* {
                return new TRowsModelOf<S>(*list.sections, dm);
            };
            ops.sectionsWidth = list.sectionsWidth;
            ops.labelName = list.labelName;
            ops.labelBold = list.labelBold;
            ops.sectionLabel = [&list](const TreeNode& s) { return list.sectionLabel(s.Rec<S>()); };
            ops.holdsRows = [&list](const TreeNode& s) { return list.holdsRows(s.Rec<S>()); };
            ops.inSection = [&list](const TreeNode& row, const TreeNode& s) {
                return list.inSection(row.Rec<R>(), s.Rec<S>());
            };
        }
        Setup(std::move(ops));
    }

    // Where the list's editor writes: the window's connection, the scope of its rows and its user.
    TEditTarget Target() const;
    // The row the commands act on: the selected one, or the record above a row that shows it.
    TreeNode* ActedRow() const;
    // The rows below a record take its values again (after its editor or a command changed it).
    template <class R, class S> void ShowAbove(const TListDesc<R, S>& list, TreeNode& row) {
        for (int i = 0; list.takeAbove && i < row.ChildCount(); ++i)
            list.takeAbove(row.Child(i)->Rec<R>(), row.Rec<R>());
        Rows()->InvalidateAll();
    }

    // A new row was listed (after its editor wrote it).
    virtual void RowAdded(TreeNode&) {}
    // What goes before the statement that deletes a row once the user confirmed; false leaves the
    // row as it is.
    virtual bool BeforeDelete(TreeNode&) { return true; }
    // A row was deleted (and left the list).
    virtual void RowDeleted() {}

    void RefreshData() override;

private:
    // The list's work, without its record types.
    struct TListOps {
        const char* insertCommand = nullptr;
        const char* editCommand = nullptr;
        const char* deleteCommand = nullptr;
        bool editWithoutRow = false;
        bool editOnDoubleClick = false;
        std::function<TreeNode*(const TreeNode* section)> insert;
        std::function<void(TreeNode&)> edit;
        std::function<bool(const TreeNode&)> showsAbove;
        std::function<QString(const TreeNode&)> deleteQuestion;
        std::function<QString(const TreeNode&)> deleteSQL;
        TLook sectionsLook;
        std::function<TRowsModel*(TDM&)> makeSections;
        int sectionsWidth = 0;
        QString labelName;
        bool labelBold = false;
        std::function<QString(const TreeNode&)> sectionLabel;
        std::function<bool(const TreeNode&)> holdsRows;
        std::function<bool(const TreeNode&, const TreeNode&)> inSection;
    };

    template <class T> static T* RecOf(const TVSTree* grid);
    static TreeNode* Selected(const TVSTree* grid);

    void Setup(TListOps ops);
    void BuildSections();
    // Shows the rows of the section selected (none without one) and names it in the label.
    void ShowSection();
    bool CanInsert() const;
    void actInsertExecute();
    void actEditExecute();
    void actDeleteExecute();

    TListOps FOps;
    TRowsModel* FSections = nullptr;
    TVSTree* FVST2 = nullptr;
    QLabel* FLabel = nullptr;
};

template <class T> T* TListWindow::RecOf(const TVSTree* grid) {
    TreeNode* n = Selected(grid);
    return n ? &n->Rec<T>() : nullptr;
}
