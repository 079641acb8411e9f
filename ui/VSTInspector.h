#pragma once

#include "InspectorMeta.h"
#include "InspectorValues.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class TVSTree;
class TreeNode;

// The record inspector: one row of a described table shown as a tree of groups and rows of label
// (column 0) and value (column 1), edited in place.

// Node data of an inspector row: the cache index of the description and the field's index in it.
struct TInspNodeRec {
    int ATableIdx = -1;
    int AFieldIdx = -1;
};

// Fills the tree with the rows of the description (loaded on first use), shaped by their levels:
// level 0 is a top-level row, the same level as the previous row a sibling of it, a level lower by
// k (1 to 5) a sibling of its ancestor k levels up, a higher level a child of the previous row.
// Parents are expanded; value rows not shown in the inspector are hidden.
void BuildInspectorTree(TVSTree* tree, int tableId);

// --- Rules of the inspector's cells -------------------------------------------------------------

// Column 0: the label, "label, unit" when the field has a unit; column 1 of a value row: the display
// text, or the value when there is none.
QString InspectorCellText(const TFieldRec& field, const TValuesRec& values, int column);
// Only values in column 1, and not those of kind 0, read-only or entered only with a new row.
bool InspectorCanEdit(const TFieldRec& field, int column);
// The image of column 0: 1 for a read-only shown value, 2 for an editable one; other rows 3 at the
// top level and 0 deeper.
int InspectorImageIndex(const TFieldRec& field);
// Whether the current value differs from the loaded one (Latin case ignored): painted bold.
bool InspectorValueChanged(const TFieldRec& field, const TValuesRec& current, const TValuesRec& loaded);
// Yes/no values (kind 2) in column 1: navy for "1", maroon otherwise; other cells the default.
QColor InspectorTextColor(const TFieldRec& field, const TValuesRec& values, int column);
// Incremental search: the typed text matches a label that begins with it, ignoring case.
bool InspectorSearchMatch(const QString& label, const QString& typed);

// Hands the events of a tree grid to the inspector rules over a window's current and loaded
// values: cell texts, images, bold changed rows, colours, editing rights and editors, new texts.
// Focusing a row opens its value editor; scrolling ends the edit; Enter and Esc end it, Left and
// Right collapse and expand, typed letters jump to a matching label, other keys open the editor.
// Lives as a child of the tree.
class TVSTInspector : public QObject {
    Q_OBJECT
public:
    TVSTInspector(TVSTree* tree, TValuesRec* current, TValuesRec* loaded);

    // Called when a new text changed a value (the window has unsaved changes).
    std::function<void()> OnChanged;

    // The node of the row, or nullptr for a row of another kind.
    static const TFieldRec* FieldOf(const TreeNode& node);
    // Moves the focus to the next visible row whose label begins with the accumulated typed text.
    bool IncrementalSearch(const QString& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartEdit(TreeNode* node);

    TVSTree* FTree;
    TValuesRec* FEdtVals;
    TValuesRec* FOldVals;
    QString FSearchText;
    QElapsedTimer FSearchTimer;
};
