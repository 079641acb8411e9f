#pragma once

#include "LazyTreeModel.h"
#include "RegisterDesc.h"
#include "RowTracking.h"

#include <QHash>
#include <QScopeGuard>

#include <vector>

class TDM;

// The rows of a register in place, without a window: built from the register's description and
// given the connection its statements go to. A grid shows it as it is (it is the grid's tree
// model); tests drive it alone.
//
//  - Load reads the rows of a scope (or only their values, for a register that keeps its
//    catalogue); SetCellText sets a cell from what the user typed, the one path of every edit;
//    Save writes each changed row with one statement; Revert brings the saved values back.
//  - A row counts as edited from an edit that changed it until it is saved, reverted or read
//    again, also when a later edit brings the old value back; the rows are unsaved while one is.
//  - Save stops at the first statement the server refuses: the rows before keep their new saved
//    state, the refused row and those after it keep their edits. A row whose UPDATE finds nothing
//    (gone meanwhile) is passed over; it leaves the rows once every other row is written, and
//    ERecordGone is raised then.
class TRowsModel : public TLazyTreeModel {
    Q_OBJECT
public:
    TRowsModel(TDM& connection, QObject* parent = nullptr);

    TDM& Connection() const { return m_dm; }
    // The scope of the rows last read.
    const TRowsScope& Scope() const { return m_scope; }

    virtual void Load(const TRowsScope& scope) = 0;
    // Raises EDomarixError, the row unchanged, when the text is no value of the cell.
    virtual void SetCellText(TreeNode& row, int column, const QString& typed) = 0;
    virtual void Save() = 0;
    virtual void Revert() = 0;
    virtual bool HasUnsaved() const = 0;
    virtual bool IsEditable(const TreeNode& row, int column) const = 0;
    // What the editor of a cell opens with; none for a cell that is not edited.
    virtual std::optional<TEditorSetup> EditorFor(const TreeNode& row, int column) const = 0;
    // The stored row of that key; nullptr when there is none.
    virtual TreeNode* FindRow(const QString& key) const = 0;
    // How the rows are kept per building (nullptr: kept otherwise), a row as kept with its saved
    // values (none for a group), and the caption of "Применить к домам…".
    virtual const TStoredRows* KeptRows() const = 0;
    virtual std::optional<TStoredRow> SavedRow(const TreeNode& row) const = 0;
    virtual QString ApplyTitle() const = 0;

    QString Text(const TreeNode& row, int column) const {
        return OnGetText ? OnGetText(row, column) : QString();
    }
    bool IsBold(const TreeNode& row, int column) const { return OnIsBold && OnIsBold(row, column); }

    // Runs one statement of the register on its connection (as the SQL monitor shows a script)
    // and returns the number of rows it matched. With `expectRow`, a statement that matched none
    // raises ERecordGone.
    int Run(const QString& sql, bool expectRow = false);

protected:
    // Places the rows of a load by their depth (TTreeShape::ByDepth), from the top after
    // StartPlacing.
    void StartPlacing();
    TreeNode* PlaceByDepth(std::unique_ptr<TreeNode> node, int depth);
    // Rows of TTreeShape::ByParentId, in the order read: each under the row of its parent id, in
    // passes (a row may come before its parent).
    void PlaceByParent(std::vector<std::unique_ptr<TreeNode>> nodes, const std::vector<qint64>& ids,
                       const std::vector<qint64>& parents);

    // Sends a load statement on the model's connection.
    QSqlQuery Query(const QString& sql);

    TRowsScope m_scope;

private:
    TDM& m_dm;
    TreeNode* m_previous = nullptr;
    int m_previousDepth = 0;
};

// A row of a register: its record and whether it was edited since it was read or saved.
template <class R> class TRowNode : public TTreeNode<R> {
public:
    using TTreeNode<R>::TTreeNode;
    bool edited = false;
};

// A register's rows of record type R. A TrackedRecord is edited in place and saved by the model;
// the rows of a list edited in a dialog (any other record) are written by the dialog and are never
// unsaved.
template <class R> class TRowsModelOf : public TRowsModel {
public:
    TRowsModelOf(const TRegisterDesc<R>& desc, TDM& connection, QObject* parent = nullptr)
        : TRowsModel(connection, parent), m_desc(desc) {
        OnGetText = [this](const TreeNode& n, int column) {
            const auto* c = Column(column);
            return c && c->shown ? c->shown(n.Rec<R>()) : QString();
        };
        OnIsBold = [this](const TreeNode& n, int column) {
            const auto* c = Column(column);
            return c && c->bold && c->bold(n.Rec<R>());
        };
        if (m_desc.background)
            OnGetBackground = [this](const TreeNode& n, int column) {
                return m_desc.background(n.Rec<R>(), column);
            };
        if (m_desc.textColor)
            OnGetTextColor = [this](const TreeNode& n, int column) {
                return m_desc.textColor(n.Rec<R>(), column);
            };
        if (m_desc.icon)
            OnGetIcon = [this](const TreeNode& n, int column) { return m_desc.icon(n.Rec<R>(), column); };
        OnEditing = [this](const TreeNode& n, int column) { return IsEditable(n, column); };
        OnNewText = [this](TreeNode& n, int column, const QString& text) { SetCellText(n, column, text); };
        if (m_desc.expandable) {
            OnHasChildren = [this](const TreeNode& n) { return m_desc.expandable(n.Rec<R>()); };
            // The rows below come with the load: expanding reads nothing.
            OnInitChildren = [](TreeNode&) {};
        }
    }

    const TRegisterDesc<R>& Desc() const { return m_desc; }

    void Load(const TRowsScope& scope) override {
        if (m_desc.reload && RootNodeCount() > 0) {
            m_scope = scope;
            ReloadValues();
            return;
        }
        TreeUpdate update(this);
        Clear();
        StartPlacing();
        m_scope = scope;
        QSqlQuery q = Query(m_desc.load(scope));
        std::vector<std::unique_ptr<TreeNode>> pending;
        std::vector<qint64> ids, parents;
        TreeNode* group = nullptr;
        QVariant groupValue;
        while (q.next()) {
            if (group && !m_desc.groupColumn.isEmpty() && q.value(m_desc.groupColumn) == groupValue) {
                AddDetail(q, group);
                continue;
            }
            auto node = NewNode(m_desc.record(q));
            switch (m_desc.shape) {
            case TTreeShape::Flat:
                group = AddChildNode(nullptr, std::move(node));
                break;
            case TTreeShape::ByDepth:
                group = PlaceByDepth(std::move(node), q.value(m_desc.levelColumn).toInt() - m_desc.topLevel);
                break;
            case TTreeShape::ByParentId:
                ids.push_back(q.value(m_desc.idColumn).toLongLong());
                parents.push_back(q.value(m_desc.parentColumn).toLongLong());
                pending.push_back(std::move(node));
                continue;
            }
            if (!m_desc.groupColumn.isEmpty())
                groupValue = q.value(m_desc.groupColumn);
            AddDetail(q, group);
        }
        if (m_desc.shape == TTreeShape::ByParentId)
            PlaceByParent(std::move(pending), ids, parents);
        if (m_desc.loadBelow && RootNodeCount() > 0)
            LoadBelow();
        if (m_desc.expanded) {
            ForEach([this](TreeNode& n) {
                if (m_desc.expanded(n.Rec<R>(), n.ChildCount() > 0))
                    SetExpanded(&n, true);
            });
        }
    }

    void SetCellText(TreeNode& row, int column, const QString& typed) override {
        const auto* c = Column(column);
        if (!c || !c->typed || !IsEditable(row, column))
            return;
        EditRow(row, [&](R& r) { c->typed(r, typed); });
    }

    // Changes a row's values by `change`, as an edit does: the row is marked changed when its
    // values differ from the saved ones, and what follows an edit follows.
    void EditRow(TreeNode& row, const std::function<void(R&)>& change) {
        R& r = row.Rec<R>();
        change(r);
        if constexpr (TrackedRecord<R>) {
            r.AChanged = m_desc.differs(r);
            if (auto* node = dynamic_cast<TRowNode<R>*>(&row); node && r.AChanged)
                node->edited = true;
        }
        if (m_desc.afterEdit)
            m_desc.afterEdit(*this, row);
        InvalidateNode(&row);
    }

    // Adds a row that was written already (a new row of a list), as read.
    TreeNode* AddRow(TreeNode* parent, R rec) { return AddChildNode(parent, NewNode(std::move(rec))); }
    // Adds a row written already as the first of the top level.
    TreeNode* AddFirstRow(R rec) {
        TreeNode* first = RootNodeCount() > 0 ? RootNode(0) : nullptr;
        return first ? InsertNodeAt(first, amInsertBefore, NewNode(std::move(rec)))
                     : AddRow(nullptr, std::move(rec));
    }
    // A row's record replaced by the one written (a dialog's edit).
    void ReplaceRow(TreeNode& row, R rec) {
        row.Rec<R>() = std::move(rec);
        InvalidateNode(&row);
    }

    void Save() override {
        if constexpr (TrackedRecord<R>)
            SaveTracked();
    }

    void Revert() override {
        if constexpr (TrackedRecord<R>) {
            ForEach([](TreeNode& n) {
                if (!n.Is<R>())
                    return;
                n.Rec<R>().Revert();
                Unmark(n);
            });
            if (m_desc.afterRevert)
                m_desc.afterRevert(*this);
            InvalidateAll();
        }
    }

private:
    void SaveTracked() {
        // Also when a statement is refused: what follows a save sets the rows right.
        const auto after = qScopeGuard([this] {
            if (m_desc.afterSave)
                m_desc.afterSave(*this);
        });
        TRowSaving saving;
        saving.isRow = [](const TreeNode& n) { return n.Is<R>(); };
        saving.needsWrite = [this](const TreeNode& n) {
            const R& r = n.Rec<R>();
            return m_desc.stored(r) && r.AChanged;
        };
        saving.write = [this](TreeNode& n) { Run(SaveSQL(n.Rec<R>()), m_desc.expectRow); };
        saving.accept = [](TreeNode& n) { Accept(n); };
        saving.statements = TRowWrite::OneStatement;
        SaveTrackedRows(*this, saving);
    }

public:
    bool HasUnsaved() const override {
        for (TreeNode* n = GetFirst(); n; n = GetNext(n)) {
            const auto* row = dynamic_cast<const TRowNode<R>*>(n);
            if (row && row->edited)
                return true;
        }
        return false;
    }

    bool IsEditable(const TreeNode& row, int column) const override {
        return CellEditable(m_desc, row, column);
    }

    std::optional<TEditorSetup> EditorFor(const TreeNode& row, int column) const override {
        if (!IsEditable(row, column))
            return std::nullopt;
        const auto* c = Column(column);
        const R& r = row.Rec<R>();
        return TEditorSetup{c->editor, c->editValue ? c->editValue(r) : c->shown(r),
                            c->editText ? c->editText(r) : QString()};
    }

    TreeNode* FindRow(const QString& key) const override {
        for (TreeNode* n = GetFirst(); n; n = GetNext(n)) {
            if (n->Is<R>() && m_desc.stored(n->Rec<R>()) && m_desc.key(n->Rec<R>()) == key)
                return n;
        }
        return nullptr;
    }

    const TStoredRows* KeptRows() const override { return m_desc.keptRows; }
    std::optional<TStoredRow> SavedRow(const TreeNode& row) const override {
        if (!m_desc.keptRow || !row.Is<R>() || !m_desc.stored(row.Rec<R>()))
            return std::nullopt;
        return m_desc.keptRow(row.Rec<R>(), true);
    }
    QString ApplyTitle() const override { return m_desc.applyTitle; }

private:
    QString SaveSQL(const R& r) const {
        if (m_desc.saveSQL)
            return m_desc.saveSQL(r, m_scope);
        return StoredRows::SaveRowSQL(*m_desc.keptRows, m_scope.orgInn, m_scope.guid, m_scope.year,
                                      m_desc.keptRow(r, false));
    }

    const TRegisterColumn<R>* Column(int column) const {
        return column >= 0 && size_t(column) < m_desc.columns.size() ? &m_desc.columns[size_t(column)]
                                                                     : nullptr;
    }

    static std::unique_ptr<TreeNode> NewNode(R rec) {
        if constexpr (TrackedRecord<R>)
            rec.Accept();
        return std::make_unique<TRowNode<R>>(std::move(rec));
    }
    static void Unmark(TreeNode& n) {
        if (auto* row = dynamic_cast<TRowNode<R>*>(&n))
            row->edited = false;
    }
    static void Accept(TreeNode& n) {
        if constexpr (TrackedRecord<R>)
            n.Rec<R>().Accept();
        Unmark(n);
    }

    void AddDetail(const QSqlQuery& q, TreeNode* group) {
        if (!m_desc.detail || !group)
            return;
        if (std::optional<R> rec = m_desc.detail(q, group->Rec<R>()))
            AddChildNode(group, NewNode(std::move(*rec)));
    }

    void LoadBelow() {
        QHash<QString, TreeNode*> above;
        for (int i = 0; i < RootNodeCount(); ++i)
            above.insert(m_desc.key(RootNode(i)->Rec<R>()), RootNode(i));
        QSqlQuery q = Query(m_desc.loadBelow(m_scope));
        while (q.next()) {
            if (TreeNode* row = above.value(q.value(m_desc.aboveColumn).toString()))
                AddChildNode(row, NewNode(m_desc.below(q, row->Rec<R>())));
        }
    }

    // A reload that fails leaves no rows of the scope left behind (the next load reads them all).
    void ReloadValues() {
        QHash<QString, QSqlRecord> found;
        try {
            QSqlQuery q = Query(m_desc.reload(m_scope));
            while (q.next())
                found.insert(q.value(m_desc.reloadKeyColumn).toString(), q.record());
        } catch (...) {
            TreeUpdate update(this);
            Clear();
            throw;
        }
        ForEach([this, &found](TreeNode& n) {
            R& r = n.Rec<R>();
            if (!m_desc.stored(r))
                return;
            m_desc.reloaded(r, found.value(m_desc.key(r)));
            Accept(n);
        });
        InvalidateAll();
    }

    const TRegisterDesc<R>& m_desc;
};
