#pragma once

#include "RegisterForm.h"

class QMenu;
class QSplitter;
class TVSTree;
class TreeNode;
struct TBullRec;

// "Объявления": the organization's announcements in force, created, changed and deleted with the
// editor, and the buildings the selected announcement is restricted to. An announcement without
// buildings is shown for the whole served stock, which its all_build flag records.
class TdBulletinsForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBulletinsForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBulletinsForm() override;

    TVSTree* VST1() const { return FVST1; }
    TVSTree* VST2() const { return FVST2; }
    QAction* actBullIns() const { return Action("actBullIns"); }
    QAction* actBullEdt() const { return Action("actBullEdt"); }
    QAction* actBullDel() const { return Action("actBullDel"); }
    QAction* actBuildIns() const { return FActBuildIns; }
    QAction* actBuildDel() const { return FActBuildDel; }

    // The selected announcement; nullptr when none is selected.
    TBullRec* CurrBull() const;

protected:
    void RefreshData() override;

private:
    void LoadBuilds();
    void actBullInsExecute();
    void actBullEdtExecute();
    void actBullDelExecute();
    void actBuildInsExecute();
    void actBuildDelExecute();
    void SetAllBuild(TreeNode* bull, bool allBuild);

    TVSTree* FVST1;
    TVSTree* FVST2;
    QSplitter* FSplitter;
    QAction* FActBuildIns;
    QAction* FActBuildDel;
    QMenu* FPmBulletins;
    QMenu* FPmBuilds;
    // The announcement whose buildings VST2 shows (0: none).
    qint32 FShownBullID = 0;
};
