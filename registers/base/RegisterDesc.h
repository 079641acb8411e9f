#pragma once

#include "RegisterId.h"
#include "StoredRows.h"
#include "TreeNode.h"

#include <QColor>
#include <QIcon>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TreeModel;

// A register kept in place: what its window is called, which rows it shows, how its cells show and
// take what the user types, how its rows are read, placed and written. A register is described
// once (a function returning a static TRegisterDesc<R> over its record type R); the rows model
// (RowsModel.h) and the register window (RegisterWindow.h) do the rest the same way for every
// register.
//
// The record R keeps its values as loaded or last saved beside the current ones and marks a
// changed row (the TrackedRecord of RowTracking.h: AChanged, Accept(), Revert()).

// What the rows of a register belong to. It decides the window's second toolbar row (the year list
// of a yearly register, the building command of a register of a building) and the question asked
// before leaving unsaved changes (it names the building of a building's register).
enum class TRegisterScope { Organization, OrganizationYear, Building, BuildingYear };

inline bool ScopeHasYear(TRegisterScope scope) {
    return scope == TRegisterScope::OrganizationYear || scope == TRegisterScope::BuildingYear;
}
inline bool ScopeHasBuilding(TRegisterScope scope) {
    return scope == TRegisterScope::Building || scope == TRegisterScope::BuildingYear;
}

// The organization, building and year whose rows a window shows: every statement of its rows is
// sent for them.
struct TRowsScope {
    QString orgInn;
    QString guid;
    int year = 0;
};

// The in-place editor of a column, as CreateVSTEditor makes it (the value kinds of VSTEditors).
enum class TCellEditorKind : quint32 { None = 0, Text = 1, WholeNumber = 3, Amount = 4, Organization = 10 };

struct TCellEditor {
    TCellEditorKind kind = TCellEditorKind::None;
    quint32 decimals = 0;
    double maximum = 0;
    double minimum = 0;
    quint32 maxLength = 0;
    // The editor as the record inspector hosts it (a lookup with its buttons) rather than a plain
    // cell editor.
    bool inspectorHost = false;
};

inline TCellEditor AmountEditor(quint32 decimals, double maximum, double minimum) {
    return {TCellEditorKind::Amount, decimals, maximum, minimum, 0, false};
}
inline TCellEditor WholeNumberEditor(double maximum, double minimum) {
    return {TCellEditorKind::WholeNumber, 0, maximum, minimum, 0, false};
}
inline TCellEditor TextEditor(quint32 maxLength) {
    return {TCellEditorKind::Text, 0, 0, 0, maxLength, false};
}
// The organization lookup: the value is "INN|name".
inline TCellEditor OrganizationEditor() {
    return {TCellEditorKind::Organization, 0, 0, 0, 0, true};
}

// What an editor opens with: the editor, the value and (for a lookup) the text it shows.
struct TEditorSetup {
    TCellEditor editor;
    QString value;
    QString text;
};

// How the rows of the load statement form the tree.
enum class TTreeShape {
    Flat,       // every row at the top level
    ByDepth,    // rows in tree order, each with its depth (CatalogueParent places them)
    ByParentId, // each row names its parent's id (0 or NULL: the top level)
};

// A column of the grid.
template <class R> struct TRegisterColumn {
    QString caption;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft;
    // A fixed column stays in place while the grid scrolls to the right.
    bool fixed = false;
    // What a row's cell shows.
    std::function<QString(const R&)> shown;
    // Whether the cell is bold (a changed value); never when unset.
    std::function<bool(const R&)> bold = {};
    // The in-place editor; a column without one is not edited.
    TCellEditor editor = {};
    // The rows whose cell is edited (every row when unset).
    std::function<bool(const R&)> editable = {};
    // The value the editor opens with, and the text a lookup shows beside it.
    std::function<QString(const R&)> editValue = {};
    std::function<QString(const R&)> editText = {};
    // Sets the row's value from the text the editor returns: the one place where typed text is
    // read. Raises EDomarixError, the record unchanged, when the text is no value of the column.
    std::function<void(R&, const QString&)> typed = {};
};

template <class R> struct TRegisterDesc {
    TRegisterId id = TRegisterId::OrgCard;
    // The window's object name and caption, and the grid's object name.
    QString formName;
    QString caption;
    QString gridName = QStringLiteral("VST1");
    TRegisterScope scope = TRegisterScope::Building;
    std::vector<TRegisterColumn<R>> columns;

    // --- The grid's look ---
    bool gridLines = false;
    int rowHeight = 0;
    // Typing finds a row by any of its cells, not only the focused one.
    bool searchAllColumns = false;
    std::function<QColor(const R&, int column)> background = {};
    std::function<QColor(const R&, int column)> textColor = {};
    std::function<QIcon(const R&, int column)> icon = {};

    // --- Loading ---
    // The statement that reads the rows of a scope.
    std::function<QString(const TRowsScope&)> load;
    // A record from the current row of that statement, read by column name.
    std::function<R(const QSqlQuery&)> record;
    TTreeShape shape = TTreeShape::Flat;
    // ByDepth: the column of a row's level and the level of the top rows.
    QString levelColumn = {};
    int topLevel = 0;
    // ByParentId: the columns of a row's id and of its parent's id.
    QString idColumn = {};
    QString parentColumn = {};
    // Rows that repeat the previous row's value of this column make no row of their own (a
    // facility comes once per measure); with `detail`, each of them may bring a row below it.
    QString groupColumn = {};
    std::function<std::optional<R>(const QSqlQuery&, const R& group)> detail = {};
    // A second statement that reads rows below those of the load (the buildings of a finding), sent
    // when the load read any: the column naming the row above by its key, and a row below read
    // from the statement with the record above.
    std::function<QString(const TRowsScope&)> loadBelow = {};
    QString aboveColumn = {};
    std::function<R(const QSqlQuery&, const R& above)> below = {};
    // Rows shown expanded after a load (`hasRows`: it has rows below).
    std::function<bool(const R&, bool hasRows)> expanded = {};
    // Rows that show the expand button even without rows below (a facility without measures yet).
    std::function<bool(const R&)> expandable = {};

    // --- Loading only the values ---
    // When set, a load with the rows in place reads only their values: the statement, the column
    // of a row's key, and how a row takes its values (an empty record: none stored).
    std::function<QString(const TRowsScope&)> reload = {};
    QString reloadKeyColumn = {};
    std::function<void(R&, const QSqlRecord&)> reloaded = {};

    // --- Changes and saving ---
    // Whether the row's values differ from those loaded or last saved.
    std::function<bool(const R&)> differs;
    // The rows that hold values of their own (not groups): only they are edited and written.
    std::function<bool(const R&)> stored = [](const R&) { return true; };
    // What identifies a stored row within its scope (the key its statement is written for).
    std::function<QString(const R&)> key;
    // The one statement that writes a changed row (for rows kept by key, see keptRows).
    std::function<QString(const R&, const TRowsScope&)> saveSQL = {};
    // The statement is an UPDATE that must find its row: a row it misses is gone.
    bool expectRow = false;
    // What follows an edit of a row (sums of the groups above it), and a save or revert of the
    // rows, failed or not.
    std::function<void(TreeModel&, TreeNode&)> afterEdit = {};
    std::function<void(TreeModel&)> afterSave = {};
    std::function<void(TreeModel&)> afterRevert = {};

    // --- Rows kept per building and key ---
    // How a building's register keeps its rows (StoredRows): a changed row is written by its
    // upsert (or DELETE), and "Применить к домам…" writes the saved rows to other buildings.
    const TStoredRows* keptRows = nullptr;
    // A stored row as kept: its key, caption and current values, or (`saved`) the values loaded or
    // last saved.
    std::function<TStoredRow(const R&, bool saved)> keptRow = {};
    // The caption of the dialog of "Применить к домам…".
    QString applyTitle = {};

    // --- Rows of a list, edited in a dialog (ListDesc.h) ---
    // The statement that deletes a row (an UPDATE or DELETE that must find it), and the question
    // asked before.
    std::function<QString(const R&, const TRowsScope&)> deleteSQL = {};
    std::function<QString(const R&)> deleteQuestion = {};
};

// Whether a cell of a register's row is edited: a stored row, a column with an editor, and a row
// the column edits.
template <class R> bool CellEditable(const TRegisterDesc<R>& desc, const TreeNode& row, int column) {
    if (column < 0 || size_t(column) >= desc.columns.size() || !row.Is<R>())
        return false;
    const TRegisterColumn<R>& c = desc.columns[size_t(column)];
    const R& r = row.Rec<R>();
    return c.editor.kind != TCellEditorKind::None && desc.stored(r) && (!c.editable || c.editable(r));
}
