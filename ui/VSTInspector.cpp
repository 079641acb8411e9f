/*
 * Turns a table description into a tree of label and value rows and binds the tree's callbacks to
 * the cell rules defined here. BuildInspectorTree fills the model. The free Inspector* functions
 * decide text, images, colours, bold and editing rights from a field and a values list.
 * TVSTInspector finds each node's field through FieldOf and applies these rules over current and
 * loaded values that it points to but does not own. Focus changes open the value editor, and the
 * event filter sends keys to ending edits, expanding, incremental search or opening the editor.
 */
#include "VSTInspector.h"

#include "Format.h"
#include "InspectorImages.h"
#include "VSTEditors.h"
#include "VSTree.h"

#include <QApplication>
#include <QKeyEvent>

// --- Building the tree --------------------------------------------------------------------------

void BuildInspectorTree(TVSTree* tree, int tableId) {
    const int tableIdx = GetTableIndex(tableId);
    const TTableRec& table = TableDef(tableIdx);
    TreeModel* model = tree->Model();
    // The whole rebuild sits between BeginUpdate and EndUpdate, and Clear drops the rows of any
    // earlier build.
    model->BeginUpdate();
    model->Clear();
    TreeNode* last = nullptr;
    int lastLevel = 0;
    for (int i = 0; i < table.AFields.size(); ++i) {
        const TFieldRec& f = table.AFields.at(i);
        const int level = f.ANodeLevel;
        TreeNode* parent = nullptr;
        // A level-0 row, or the very first row, goes to the top level.
        if (level == 0 || !last) {
            parent = nullptr;
        } else if (level == lastLevel) {
            parent = last->Parent();
        } else if (level < lastLevel && lastLevel - level <= 5) {
            TreeNode* ancestor = last;
            for (int k = lastLevel - level; k > 0 && ancestor; --k)
                ancestor = ancestor->Parent();
            parent = ancestor ? ancestor->Parent() : nullptr;
        } else {
            // In the remaining cases, such as a higher level, the row is nested under the previous
            // row.
            parent = last;
        }
        TreeNode* node = model->AddChild(parent, TInspNodeRec{tableIdx, i});
        if (parent)
            model->SetExpanded(parent, true);
        // Field rows that are not properties are hidden; group rows and property rows stay
        // visible.
        model->SetHidden(node, f.AIsField && !f.AIsProperty);
        last = node;
        lastLevel = level;
    }
    model->EndUpdate();
}

// --- Cell rules ---------------------------------------------------------------------------------

namespace {

// Only field rows whose value index lies within the list have a value. Group rows and out-of-range
// indexes give nullptr, which the rules below turn into empty or default results.
const TValueRec* ValueOf(const TFieldRec& field, const TValuesRec& values) {
    return (field.AIsField && field.AVI >= 0 && field.AVI < values.size()) ? &values.at(field.AVI) : nullptr;
}

} // namespace

QString InspectorCellText(const TFieldRec& field, const TValuesRec& values, int column) {
    if (column == 0) {
        if (field.ANodeEd.isEmpty())
            return field.ANodeName;
        return Format(QStringLiteral("%s, %s"), {field.ANodeName, field.ANodeEd});
    }
    // Columns other than 0 and 1 are always empty.
    if (column != 1)
        return {};
    const TValueRec* v = ValueOf(field, values);
    return v ? ValueDisplayText(*v, field.AValueKind) : QString();
}

bool InspectorCanEdit(const TFieldRec& field, int column) {
    // All five conditions must hold, and the same test guards both OnEditing and the editor
    // factory.
    return column == 1 && field.AIsField && field.AValueKind != 0 && !field.AIsReadOnly && !field.AIsInsOnly;
}

int InspectorImageIndex(const TFieldRec& field) {
    if (field.AIsProperty)
        return field.AIsReadOnly ? 1 : 2;
    return field.ANodeLevel == 0 ? 3 : 0;
}

bool InspectorValueChanged(const TFieldRec& field, const TValuesRec& current, const TValuesRec& loaded) {
    const TValueRec* now = ValueOf(field, current);
    const TValueRec* then = ValueOf(field, loaded);
    // A row missing either value is never reported as changed.
    if (!now || !then)
        return false;
    return !SameValue(now->AFieldValue, then->AFieldValue);
}

QColor InspectorTextColor(const TFieldRec& field, const TValuesRec& values, int column) {
    if (column != 1 || field.AValueKind != 2)
        return {};
    const TValueRec* v = ValueOf(field, values);
    if (!v)
        return {};
    return v->AFieldValue == QLatin1String("1") ? QColor(0, 0, 128) : QColor(128, 0, 0);
}

bool InspectorSearchMatch(const QString& label, const QString& typed) {
    if (typed.isEmpty())
        return false;
    // A label shorter than the typed text keeps its full length and so cannot match. For example,
    // label "Name" and typed "na" compare "na" with "na" and match.
    return label.left(typed.size()).toLower() == typed.toLower();
}

// --- The binding --------------------------------------------------------------------------------

const TFieldRec* TVSTInspector::FieldOf(const TreeNode& node) {
    // Nodes holding another record type, and field indexes outside the description, give nullptr,
    // so every callback below yields an empty result for them.
    if (!node.Is<TInspNodeRec>())
        return nullptr;
    const TInspNodeRec& rec = node.Rec<TInspNodeRec>();
    const TTableRec& table = TableDef(rec.ATableIdx);
    return (rec.AFieldIdx >= 0 && rec.AFieldIdx < table.AFields.size()) ? &table.AFields.at(rec.AFieldIdx)
                                                                        : nullptr;
}

TVSTInspector::TVSTInspector(TVSTree* tree, TValuesRec* current, TValuesRec* loaded)
    : QObject(tree), FTree(tree), FEdtVals(current), FOldVals(loaded) {
    setObjectName(QStringLiteral("Inspector"));
    TreeModel* m = tree->Model();
    m->OnGetText = [this](const TreeNode& node, int column) {
        const TFieldRec* f = FieldOf(node);
        return f ? InspectorCellText(*f, *FEdtVals, column) : QString();
    };
    m->OnEditing = [](const TreeNode& node, int column) {
        const TFieldRec* f = FieldOf(node);
        return f && InspectorCanEdit(*f, column);
    };
    m->OnGetIcon = [](const TreeNode& node, int column) {
        const TFieldRec* f = FieldOf(node);
        return (f && column == 0) ? InspectorImage(InspectorImageIndex(*f)) : QIcon();
    };
    m->OnIsBold = [this](const TreeNode& node, int) {
        const TFieldRec* f = FieldOf(node);
        return f && InspectorValueChanged(*f, *FEdtVals, *FOldVals);
    };
    m->OnGetTextColor = [this](const TreeNode& node, int column) {
        const TFieldRec* f = FieldOf(node);
        return f ? InspectorTextColor(*f, *FEdtVals, column) : QColor();
    };
    m->OnNewText = [this](TreeNode& node, int column, const QString& text) {
        const TFieldRec* f = FieldOf(node);
        // Only a value cell whose index lies within the current values is written, and OnChanged
        // fires only when ApplyNewText reports a change.
        if (!f || column != 1 || f->AVI < 0 || f->AVI >= FEdtVals->size())
            return;
        if (ApplyNewText((*FEdtVals)[f->AVI], text) && OnChanged)
            OnChanged();
    };
    tree->OnCreateEditor = [this](TreeNode& node, int column) -> std::unique_ptr<TVSTCustomEditor> {
        const TFieldRec* f = FieldOf(node);
        // Refuses an editor wherever OnEditing would refuse editing or the value index is out of
        // range. Otherwise the editor starts from the current value and text and the field's
        // format, decimals, limits, length and kind.
        if (!f || !InspectorCanEdit(*f, column) || f->AVI < 0 || f->AVI >= FEdtVals->size())
            return nullptr;
        const TValueRec& v = FEdtVals->at(f->AVI);
        return CreateVSTEditor(vtInsp, v.AFieldValue, v.AFieldText, f->AEditFormat,
                               static_cast<quint32>(f->ADecPlaces), f->AMaxValue, f->AMinValue,
                               static_cast<quint32>(f->AMaxLength), static_cast<quint32>(f->AValueKind));
    };
    // Every newly focused row opens its value editor at once, so moving the focus through the rows
    // edits one row after another.
    connect(tree, &TVSTree::focusChanged, this, [this](TreeNode* node, int) {
        if (node)
            StartEdit(node);
    });
    connect(tree, &TVSTree::scrolled, this, [this] { EndCellEdit(FTree); });
    // Key presses reach eventFilter before the tree handles them.
    tree->installEventFilter(this);
}

void TVSTInspector::StartEdit(TreeNode* node) {
    // Skips a row whose value editor is already open, so repeated focus signals or keys do not
    // restart it.
    if (FTree->IsEditing() && FTree->EditNodeAt() == node && FTree->EditColumn() == 1)
        return;
    FTree->EditNode(node, 1);
}

bool TVSTInspector::IncrementalSearch(const QString& typed) {
    // On the first call, or after a pause longer than the platform's keyboard input interval, the
    // accumulated text is dropped and a new search begins.
    if (!FSearchTimer.isValid() || FSearchTimer.elapsed() > QApplication::keyboardInputInterval())
        FSearchText.clear();
    FSearchTimer.start();
    FSearchText += typed;
    TreeNode* current = FTree->FocusedNode();
    // A new search starts below the focused row; a longer text may still match the focused row.
    TreeNode* start = current;
    // When the accumulated text equals what was just typed, the search is new and starts after the
    // focused row, wrapping to the first visible row; otherwise it starts at the focused row. With
    // rows Area, Address and Bath and Area focused, "a" finds Address. A quick "d" then makes
    // "ad", which Address still matches, so the focus stays.
    if (!start)
        start = FTree->GetFirstVisible();
    else if (FSearchText.size() == typed.size())
        start = FTree->GetNextVisible(current) ? FTree->GetNextVisible(current) : FTree->GetFirstVisible();
    // Walks the visible rows once around, wrapping at the end and stopping on returning to the
    // start; with no visible rows nothing is searched.
    for (TreeNode* n = start; n;) {
        const TFieldRec* f = FieldOf(*n);
        if (f && InspectorSearchMatch(f->ANodeName, FSearchText)) {
            if (n != current)
                FTree->SetFocusedCell(n, std::max(FTree->FocusedColumn(), 0));
            return true;
        }
        n = FTree->GetNextVisible(n);
        if (!n)
            n = FTree->GetFirstVisible();
        if (n == start)
            break;
    }
    return false;
}

bool TVSTInspector::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    TreeNode* node = FTree->FocusedNode();
    // With no rows or no focused row, the key goes on to the tree unchanged.
    if (FTree->Model()->RootNodeCount() == 0 || !node)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // These keys are consumed and never reach the tree.
        FTree->EndEditNode();
        return true;
    case Qt::Key_Left:
        FTree->SetExpanded(node, false);
        return true;
    case Qt::Key_Right:
        FTree->SetExpanded(node, true);
        return true;
    // Moving through the rows is left to the tree: the row reached opens its editor.
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    // Shift may be held for a printable character, but Ctrl or Alt turns the key into a command
    // rather than search text.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && IncrementalSearch(text))
        return true;
    // Any other key, or typed text that matches no label, opens the editor on the focused row. The
    // key itself is consumed and is not passed to the editor.
    StartEdit(FTree->FocusedNode());
    return true;
}
