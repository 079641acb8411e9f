#pragma once

#include "RegisterWindow.h"

struct TDelBuildRec;

// "Перечень домов, в отношении которых договора были расторгнуты" (TerminatedDesc): buildings are
// added and removed at once; reasons are edited in place and written by "Сохранить".
class TdDelBuildsForm : public TRegisterWindow {
    Q_OBJECT
public:
    explicit TdDelBuildsForm(TRegisterSession session, QWidget* parent = nullptr);

    // The record of the selected row, or nullptr.
    TDelBuildRec* CurrDelBuildRec() const;

private:
    void actDelBuildInsExecute();
    void actDelBuildDelExecute();
};
