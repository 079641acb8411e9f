#pragma once

#include "RegisterForm.h"

#include <QHash>
#include <QPair>

class TVSTree;
class TreeNode;

// "Обслуживающие организации": which organization performs each service function of the
// catalogue in the current building. The catalogue is read once per window; switching the
// building reloads only the assignments.
class TdBuildOrgsForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBuildOrgsForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildOrgsForm() override;

    TVSTree* VST1() const { return FVST1; }
    // True only for the organization cell of a function row.
    static bool IsCellEditable(const TreeNode& node, int column);

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    // "Применить к домам…": the organizations stored for the building shown, of all functions or
    // those of the selected rows and their sections, applied to other buildings of the served stock.
    void actApplyToBuildsExecute();
    void LoadServFunctions();
    void LoadServOrgs();
    void ShowAssigned(const QHash<qint32, QPair<QString, QString>>& assigned);
    void SaveRow(struct TServOrgRec& rec);

    TVSTree* FVST1;
};
