#pragma once

#include "RegisterForm.h"
#include "RowsModel.h"

#include <functional>
#include <vector>

class TVSTree;

// "Применить к домам…" of a building's register whose rows are kept by key: the rows stored for
// the building shown (all, or those of the selected rows and the groups above them) written to
// other buildings of the served stock.
TCommandSpec ApplyToBuildsCommand(const QString& hint);

// The window of a register kept in place: its grid shows the rows model the register's description
// makes, on the window's connection. Loading, saving, reverting, the unsaved state and the cells'
// editors come from the description; a register adds its own commands in a small subclass (which
// calls Start() at the end of its constructor, as every register window does).
class TRegisterWindow : public TRegisterForm {
    Q_OBJECT
public:
    ~TRegisterWindow() override;

    TVSTree* VST1() const { return FVST1; }
    TRowsModel* Rows() const { return FRows; }
    bool UnSaved() const override { return FRows && FRows->HasUnsaved(); }

protected:
    template <class R>
    TRegisterWindow(TRegisterSession session, const TRegisterDesc<R>& desc, QList<TCommandSpec> commands,
                    QWidget* parent)
        : TRegisterWindow(
              std::move(session), LookOf(desc), std::move(commands),
              [&desc](TDM& dm) -> TRowsModel* { return new TRowsModelOf<R>(desc, dm); }, parent) {}

    // The rows model of the register's record type.
    template <class R> TRowsModelOf<R>& RowsOf() const { return static_cast<TRowsModelOf<R>&>(*FRows); }

    // What the window's rows are read and written for.
    TRowsScope Scope() const;
    TRegisterScope ScopeKind() const { return FScope; }

    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

    // The look of a register's grid, as its description tells it.
    struct TColumnLook {
        QString caption;
        int width = 0;
        Qt::Alignment alignment;
        bool fixed = false;
    };
    struct TLook {
        QString formName, caption, gridName;
        TRegisterScope scope = TRegisterScope::Building;
        bool gridLines = false;
        int rowHeight = 0;
        bool searchAllColumns = false;
        // Whether some column is edited in place.
        bool editsCells = false;
        std::vector<TColumnLook> columns;
    };
    template <class R> static TLook LookOf(const TRegisterDesc<R>& desc) {
        TLook look{desc.formName,  desc.caption,          desc.gridName, desc.scope, desc.gridLines,
                   desc.rowHeight, desc.searchAllColumns, false,         {}};
        for (const TRegisterColumn<R>& c : desc.columns) {
            look.columns.push_back({c.caption, c.width, c.alignment, c.fixed});
            look.editsCells = look.editsCells || c.editor.kind != TCellEditorKind::None;
        }
        return look;
    }

    // Adds the columns of a look to a grid.
    static void AddColumns(TVSTree* grid, const std::vector<TColumnLook>& columns);

private:
    TRegisterWindow(TRegisterSession session, const TLook& look, QList<TCommandSpec> commands,
                    const std::function<TRowsModel*(TDM&)>& makeRows, QWidget* parent);
    void ConnectApply();
    void actApplyToBuildsExecute();

    const TRegisterScope FScope;
    TRowsModel* FRows = nullptr;
    TVSTree* FVST1 = nullptr;
};
