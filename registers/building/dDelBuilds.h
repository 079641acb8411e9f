#pragma once

#include "RegisterForm.h"

class TVSTree;
class TreeNode;
struct TDelBuildRec;

// "Перечень домов, в отношении которых договора были расторгнуты": the buildings of the reporting
// year whose management contracts were terminated, each with the reason. Buildings are added and
// removed at once; reasons are edited in place and written by "Сохранить".
class TdDelBuildsForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdDelBuildsForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdDelBuildsForm() override;

    TVSTree* VST1() const { return FVST1; }
    // The record of the selected row, or nullptr.
    TDelBuildRec* CurrDelBuildRec() const;

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    void actDelBuildInsExecute();
    void actDelBuildDelExecute();

    TVSTree* FVST1;
};
