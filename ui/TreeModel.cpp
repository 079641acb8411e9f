/*
 * Serves an owned tree of TreeNode rows as a QAbstractItemModel: each node keeps its parent and
 * its row number, and every index carries its node's pointer. Rows change only through Attach and
 * Detach. Outside an update bracket they announce each change with begin/end insert or remove.
 * Inside a bracket, the first structural change opens one model reset, and removed nodes are kept
 * until EndUpdate closes it. Value changes inside a bracket are only flagged and become one
 * InvalidateAll at the end, unless a reset already covers them. Cell content, editing and ordering
 * come from the optional On… handlers.
 */
#include "TreeModel.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <vector>

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TreeModel::~TreeModel() = default;

// --- Columns ------------------------------------------------------------------------------------

int TreeModel::AddColumn(const QString& caption, Qt::Alignment alignment) {
    // The new column is appended, so its index is the old column count.
    const int column = ColumnCount();
    beginInsertColumns({}, column, column);
    m_columns.push_back({caption, alignment});
    endInsertColumns();
    return column;
}

QString TreeModel::ColumnCaption(int column) const {
    // Any section outside the columns gets an empty caption.
    return column >= 0 && column < ColumnCount() ? m_columns[static_cast<size_t>(column)].caption : QString();
}

Qt::Alignment TreeModel::ColumnAlignment(int column) const {
    return column >= 0 && column < ColumnCount() ? m_columns[static_cast<size_t>(column)].alignment
                                                 : Qt::Alignment(Qt::AlignLeft);
}

// --- Rows ---------------------------------------------------------------------------------------

bool TreeModel::AnnounceRows() {
    // Outside a bracket the change is announced row by row. Inside, only the first change of the
    // bracket begins the reset; later ones just return false.
    if (m_updateCount == 0)
        return true;
    if (!m_resetting) {
        beginResetModel();
        m_resetting = true;
    }
    return false;
}

void TreeModel::Renumber(TreeNode* parent, int from) {
    // m_row must equal the node's position, because IndexOf and parent build indexes from it.
    // Example: inserting at row 2 renumbers rows 2 onward.
    for (int i = std::max(from, 0); i < parent->ChildCount(); ++i)
        parent->Child(i)->m_row = i;
}

TreeNode* TreeModel::Attach(TreeNode* parent, int row, std::unique_ptr<TreeNode> node) {
    const bool announce = AnnounceRows();
    // The begin/end calls must enclose the vector change, so views see the row count before and
    // after it.
    if (announce)
        beginInsertRows(IndexOf(parent), row, row);
    TreeNode* raw = node.get();
    raw->m_parent = parent;
    // row must lie within 0..ChildCount(); the insert does not check it.
    parent->m_children.insert(parent->m_children.begin() + row, std::move(node));
    Renumber(parent, row);
    if (announce)
        endInsertRows();
    return raw;
}

void TreeModel::Detach(TreeNode* parent, int first, int last) {
    const bool announce = AnnounceRows();
    if (announce)
        beginRemoveRows(IndexOf(parent), first, last);
    // last is inclusive, hence the + 1.
    auto begin = parent->m_children.begin() + first;
    auto end = parent->m_children.begin() + last + 1;
    // The nodes are moved out before the erase, so erasing does not destroy them while views may
    // still refer to them.
    std::vector<std::unique_ptr<TreeNode>> removed(std::make_move_iterator(begin),
                                                   std::make_move_iterator(end));
    parent->m_children.erase(begin, end);
    Renumber(parent, first);
    for (auto& node : removed)
        node->m_parent = nullptr;
    if (announce) {
        endRemoveRows();
        // After endRemoveRows the views no longer hold indexes to these rows, so they can be
        // destroyed.
        return; // the removed rows are released here
    }
    // During an open reset the views may still use indexes to these nodes, so they live in
    // m_removed until endResetModel.
    for (auto& node : removed)
        m_removed.push_back(std::move(node));
}

TreeNode* TreeModel::AddChildNode(TreeNode* parent, std::unique_ptr<TreeNode> node) {
    TreeNode* p = ParentOrRoot(parent);
    return Attach(p, p->ChildCount(), std::move(node));
}

TreeNode* TreeModel::InsertNodeAt(TreeNode* target, TVTNodeAttachMode mode, std::unique_ptr<TreeNode> node) {
    if (!target)
        return Attach(&m_root, mode == amAddChildFirst ? 0 : m_root.ChildCount(), std::move(node));
    switch (mode) {
    case amInsertBefore:
        // target must be attached. The new row takes target's row, and target moves down one.
        return Attach(target->m_parent, target->m_row, std::move(node));
    case amInsertAfter:
        return Attach(target->m_parent, target->m_row + 1, std::move(node));
    case amAddChildFirst:
        return Attach(target, 0, std::move(node));
    case amAddChildLast:
        // Leaves the switch and appends, as does any mode outside the enum.
        break;
    }
    return Attach(target, target->ChildCount(), std::move(node));
}

void TreeModel::DeleteNode(TreeNode* node) {
    // A null node and a node without a parent, such as the root or a removed row, are ignored.
    if (!node || !node->m_parent)
        return;
    Detach(node->m_parent, node->m_row, node->m_row);
}

void TreeModel::DeleteChildren(TreeNode* node) {
    TreeNode* p = ParentOrRoot(node);
    // An empty child list makes no Detach call, so no empty row range is announced.
    if (p->ChildCount() > 0)
        Detach(p, 0, p->ChildCount() - 1);
}

// --- Walking ------------------------------------------------------------------------------------

TreeNode* TreeModel::GetNext(const TreeNode* node) const {
    if (!node)
        return nullptr;
    // Pre-order: for A(A1, A2), B the walk is A, A1, A2, B, then nullptr.
    if (node->ChildCount() > 0)
        return node->FirstChild();
    // Climbs until some ancestor has a next sibling; stopping at the root ends the walk after the
    // last row.
    for (const TreeNode* n = node; n && n != &m_root; n = n->m_parent) {
        if (TreeNode* next = n->NextSibling())
            return next;
    }
    return nullptr;
}

TreeNode* TreeModel::GetPrevious(const TreeNode* node) const {
    if (!node)
        return nullptr;
    TreeNode* prev = node->PrevSibling();
    if (!prev)
        return node->Parent();
    // The row before a node is the deepest last descendant of its previous sibling: GetPrevious(B)
    // is A2.
    while (prev->ChildCount() > 0)
        prev = prev->LastChild();
    return prev;
}

TreeNode* TreeModel::GetLast() const {
    TreeNode* last = m_root.LastChild();
    while (last && last->ChildCount() > 0)
        last = last->LastChild();
    return last;
}

int TreeModel::TotalCount() const {
    int count = 0;
    // Counts by walking every row, hidden ones included.
    for (TreeNode* n = GetFirst(); n; n = GetNext(n))
        ++count;
    return count;
}

bool TreeModel::Contains(const TreeNode* node) const {
    const TreeNode* n = node;
    // A removed node's chain ends at nullptr instead of the root, so it gives false.
    while (n && n != &m_root)
        n = n->m_parent;
    return node && n == &m_root;
}

void TreeModel::ForEach(const std::function<void(TreeNode&)>& fn) {
    // fn must not remove the node it gets, because GetNext reads that node after fn returns.
    for (TreeNode* n = GetFirst(); n; n = GetNext(n))
        fn(*n);
}

// --- Row state ----------------------------------------------------------------------------------

void TreeModel::SetHidden(TreeNode* node, bool hidden) {
    if (!node || node->m_hidden == hidden)
        return;
    node->m_hidden = hidden;
    // No signal while a reset is open.
    if (!m_resetting)
        emit nodeHiddenChanged(node);
}

void TreeModel::SetExpanded(TreeNode* node, bool expanded) {
    if (!node || node->m_expanded == expanded)
        return;
    node->m_expanded = expanded;
    if (!m_resetting)
        emit nodeExpandedChanged(node);
}

// --- Update bracket -----------------------------------------------------------------------------

void TreeModel::BeginUpdate() {
    // Brackets nest; only the outermost EndUpdate acts.
    ++m_updateCount;
}

void TreeModel::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    if (m_resetting) {
        m_resetting = false;
        m_valuesChanged = false;
        // The reset covers any value changes, so the flag is dropped without a dataChanged.
        // m_removed is cleared only after endResetModel, once views have let go of the removed
        // rows.
        endResetModel();
        m_removed.clear();
    } else if (m_valuesChanged) {
        m_valuesChanged = false;
        // The count is 0 here, so InvalidateAll emits now instead of flagging again.
        InvalidateAll();
    }
}

// --- Repainting ---------------------------------------------------------------------------------

void TreeModel::InvalidateNode(const TreeNode* node) {
    // Removed rows and models without columns are skipped.
    if (!node || !Contains(node) || ColumnCount() == 0)
        return;
    if (m_updateCount > 0) {
        m_valuesChanged = true;
        return;
    }
    // One signal covers every column of the row.
    emit dataChanged(IndexOf(node, 0), IndexOf(node, ColumnCount() - 1));
}

void TreeModel::InvalidateAll() {
    if (m_updateCount > 0) {
        m_valuesChanged = true;
        return;
    }
    if (RootNodeCount() == 0 || ColumnCount() == 0)
        return;
    // dataChanged covers the rows of one parent: every level that has rows gets its own.
    std::vector<const TreeNode*> parents{&m_root};
    // An explicit stack walks the levels. Example: for A(A1, A2), B, signals go to the top level,
    // then to A's rows; B has none.
    while (!parents.empty()) {
        const TreeNode* parent = parents.back();
        parents.pop_back();
        const int count = parent->ChildCount();
        if (count == 0)
            continue;
        // The root maps to the invalid index, the parent of top-level rows.
        const QModelIndex parentIndex = parent == &m_root ? QModelIndex() : IndexOf(parent);
        emit dataChanged(index(0, 0, parentIndex), index(count - 1, ColumnCount() - 1, parentIndex));
        for (int i = 0; i < count; ++i)
            parents.push_back(parent->Child(i));
    }
}

// --- Sorting ------------------------------------------------------------------------------------

int TreeModel::Compare(const TreeNode& a, const TreeNode& b, int column) const {
    // OnCompareNodes wins. With no handler every pair is equal, and the stable sort keeps the
    // order.
    if (OnCompareNodes)
        return OnCompareNodes(a, b, column);
    if (!OnGetText)
        return 0;
    return QString::localeAwareCompare(OnGetText(a, column), OnGetText(b, column));
}

void TreeModel::SortChildren(TreeNode* parent, int column, Qt::SortOrder order) {
    auto& children = parent->m_children;
    std::stable_sort(children.begin(), children.end(),
                     [&](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) {
                         const int c = Compare(*a, *b, column);
                         // Descending uses c > 0 rather than !(c < 0), so equal rows compare as
                         // not less and keep their order.
                         return order == Qt::AscendingOrder ? c < 0 : c > 0;
                     });
    // Row numbers are refreshed before the children are sorted in turn, so every level ends up
    // sorted.
    Renumber(parent, 0);
    for (auto& child : children)
        SortChildren(child.get(), column, order);
}

void TreeModel::sort(int column, Qt::SortOrder order) {
    // A column outside the columns does nothing.
    if (column < 0 || column >= ColumnCount())
        return;
    // The open reset already tells the views everything changed, so no layout signals are sent.
    if (m_resetting) {
        SortChildren(&m_root, column, order);
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are saved as (node, column) before the sort, because the rows move but
    // the nodes stay the same.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<TreeNode*, int>> cells;
    cells.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before)
        cells.emplace_back(NodeAt(i), i.column());
    SortChildren(&m_root, column, order);
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& [node, col] : cells)
        after << IndexOf(node, col);
    // Each saved index is moved to its node's new row.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- Index mapping ------------------------------------------------------------------------------

QModelIndex TreeModel::IndexOf(const TreeNode* node, int column) const {
    // The root and removed nodes have no index.
    if (!node || node == &m_root || !node->m_parent || column < 0 || column >= ColumnCount())
        return {};
    return createIndex(node->m_row, column, const_cast<TreeNode*>(node));
}

TreeNode* TreeModel::NodeAt(const QModelIndex& index) const {
    // An index from another model is rejected instead of having its pointer read as a node.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TreeNode*>(index.internalPointer());
}

// --- QAbstractItemModel -------------------------------------------------------------------------

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    // An invalid parent means the top level.
    const TreeNode* p = parent.isValid() ? NodeAt(parent) : &m_root;
    if (!p || row < 0 || row >= p->ChildCount() || column < 0 || column >= ColumnCount())
        return {};
    return createIndex(row, column, p->Child(row));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = NodeAt(child);
    // Top-level rows have the invalid parent; other parents are addressed in column 0.
    if (!node || !node->m_parent || node->m_parent == &m_root)
        return {};
    return createIndex(node->m_parent->m_row, 0, node->m_parent);
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has child rows.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TreeNode* p = parent.isValid() ? NodeAt(parent) : &m_root;
    return p ? p->ChildCount() : 0;
}

int TreeModel::columnCount(const QModelIndex&) const {
    return ColumnCount();
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = NodeAt(index);
    if (!node)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and editing show the same text.
        return OnGetText ? OnGetText(*node, column) : QString();
    case Qt::FontRole:
        if (OnIsBold && OnIsBold(*node, column)) {
            // A default QFont with bold set.
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (OnGetTextColor) {
            // An invalid colour returns no value, so the view keeps its default.
            const QColor color = OnGetTextColor(*node, column);
            if (color.isValid())
                return QBrush(color);
        }
        return {};
    case Qt::BackgroundRole:
        if (OnGetBackground) {
            const QColor color = OnGetBackground(*node, column);
            if (color.isValid())
                return QBrush(color);
        }
        return {};
    case Qt::DecorationRole:
        if (OnGetIcon) {
            const QIcon icon = OnGetIcon(*node, column);
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::TextAlignmentRole:
        // The column's horizontal alignment, always centred vertically.
        return QVariant::fromValue(ColumnAlignment(column) | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (OnGetHint) {
            const QString hint = OnGetHint(*node, column);
            if (!hint.isEmpty())
                return hint;
        }
        return {};
    default:
        return {};
    }
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TreeNode* node = NodeAt(index);
    // Only EditRole is taken; it returns true even without OnNewText.
    if (!node || role != Qt::EditRole)
        return false;
    if (OnNewText)
        OnNewText(*node, index.column(), value.toString());
    // Repaints the row, or flags it inside a bracket.
    InvalidateNode(node);
    return true;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    const TreeNode* node = NodeAt(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Every row is enabled and selectable; OnEditing decides each cell's editable flag.
    if (OnEditing && OnEditing(*node, index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Horizontal display text comes from the columns; everything else goes to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ColumnCaption(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}
