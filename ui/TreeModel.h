#pragma once

#include "TreeNode.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Where InsertNode places a new row relative to its target.
enum TVTNodeAttachMode { amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

// The model behind every tree grid: a tree of rows that own their records. A window says what its
// cells show and how they are edited through the On… handlers below (all optional); the model turns
// them into the item roles of the view:
//   OnGetText       → display text
//   OnIsBold        → bold font (changed rows)
//   OnGetTextColor  → text colour (invalid colour: default)
//   OnGetBackground → cell background (invalid colour: default)
//   OnGetIcon       → icon
//   OnGetHint       → tooltip of a cell (empty: none)
//   OnEditing       → whether a cell may be edited
//   OnNewText       → the text an editor returns for a cell
//   OnCompareNodes  → order of two sibling rows for a column (default: their texts)
//
// Structural changes made between BeginUpdate and EndUpdate reach the views as one reset when the
// outermost bracket ends; a bracket that only changes values keeps the views' selection and focus.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

    std::function<QString(const TreeNode& node, int column)> OnGetText;
    std::function<bool(const TreeNode& node, int column)> OnIsBold;
    std::function<QColor(const TreeNode& node, int column)> OnGetTextColor;
    std::function<QColor(const TreeNode& node, int column)> OnGetBackground;
    std::function<QIcon(const TreeNode& node, int column)> OnGetIcon;
    std::function<QString(const TreeNode& node, int column)> OnGetHint;
    std::function<bool(const TreeNode& node, int column)> OnEditing;
    std::function<void(TreeNode& node, int column, const QString& text)> OnNewText;
    std::function<int(const TreeNode& a, const TreeNode& b, int column)> OnCompareNodes;

    // --- Columns ---
    int AddColumn(const QString& caption, Qt::Alignment alignment = Qt::AlignLeft);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    QString ColumnCaption(int column) const;
    Qt::Alignment ColumnAlignment(int column) const;

    // --- Rows ---
    // Appends a row with its record under `parent` (nullptr: top level).
    template <class R> TTreeNode<R>* AddChild(TreeNode* parent, R rec) {
        return static_cast<TTreeNode<R>*>(
            AddChildNode(parent, std::make_unique<TTreeNode<R>>(std::move(rec))));
    }
    // Places a row with its record before/after `target` or as its first/last child.
    template <class R> TTreeNode<R>* InsertNode(TreeNode* target, TVTNodeAttachMode mode, R rec) {
        return static_cast<TTreeNode<R>*>(
            InsertNodeAt(target, mode, std::make_unique<TTreeNode<R>>(std::move(rec))));
    }
    TreeNode* AddChildNode(TreeNode* parent, std::unique_ptr<TreeNode> node);
    TreeNode* InsertNodeAt(TreeNode* target, TVTNodeAttachMode mode, std::unique_ptr<TreeNode> node);
    // Removes the row with its children and releases their records.
    void DeleteNode(TreeNode* node);
    // Removes the children of `node` (nullptr: every row).
    void DeleteChildren(TreeNode* node);
    void Clear() { DeleteChildren(nullptr); }

    // --- Walking the rows (all rows, hidden or not, in tree order) ---
    TreeNode* GetFirst() const { return m_root.FirstChild(); }
    TreeNode* GetNext(const TreeNode* node) const;
    TreeNode* GetPrevious(const TreeNode* node) const;
    TreeNode* GetLast() const;
    int RootNodeCount() const { return m_root.ChildCount(); }
    TreeNode* RootNode(int i) const { return m_root.Child(i); }
    int TotalCount() const;
    // Whether the row still belongs to this model.
    bool Contains(const TreeNode* node) const;
    void ForEach(const std::function<void(TreeNode&)>& fn);

    // --- Row state kept with the row (re-applied by the views after every reset) ---
    void SetHidden(TreeNode* node, bool hidden);
    void SetExpanded(TreeNode* node, bool expanded);

    // --- Update bracket ---
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // --- Repainting after a record changed ---
    void InvalidateNode(const TreeNode* node);
    // Every row, child rows included.
    void InvalidateAll();

    // Sorts the children of every row by `column`; stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- Index mapping ---
    QModelIndex IndexOf(const TreeNode* node, int column = 0) const;
    TreeNode* NodeAt(const QModelIndex& index) const;

    // --- QAbstractItemModel ---
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void nodeHiddenChanged(TreeNode* node);
    void nodeExpandedChanged(TreeNode* node);

private:
    struct Column {
        QString caption;
        Qt::Alignment alignment;
    };

    TreeNode* ParentOrRoot(TreeNode* node) { return node ? node : &m_root; }
    TreeNode* Attach(TreeNode* parent, int row, std::unique_ptr<TreeNode> node);
    void Detach(TreeNode* parent, int first, int last);
    // True when the change must be announced row by row; false inside an update bracket, where
    // the first structural change starts the reset the bracket ends.
    bool AnnounceRows();
    int Compare(const TreeNode& a, const TreeNode& b, int column) const;
    void SortChildren(TreeNode* parent, int column, Qt::SortOrder order);
    static void Renumber(TreeNode* parent, int from);

    TreeNode m_root;
    std::vector<Column> m_columns;
    int m_updateCount = 0;
    bool m_resetting = false;
    bool m_valuesChanged = false;
    // Rows removed inside an update bracket live until the reset has reached the views.
    std::vector<std::unique_ptr<TreeNode>> m_removed;
};

// An update bracket that ends however its block is left: a load that fails half way leaves a grid
// that shows what it holds and takes the next load.
class TreeUpdate {
public:
    explicit TreeUpdate(TreeModel& model) : m_model(model) { m_model.BeginUpdate(); }
    explicit TreeUpdate(TreeModel* model) : TreeUpdate(*model) {}
    ~TreeUpdate() { m_model.EndUpdate(); }
    TreeUpdate(const TreeUpdate&) = delete;
    TreeUpdate& operator=(const TreeUpdate&) = delete;

private:
    TreeModel& m_model;
};
