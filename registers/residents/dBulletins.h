#pragma once

#include "ListWindow.h"

class QMenu;
class QSplitter;
struct TBullRec;

// "Объявления" (BulletinsDesc): the organization's announcements in force, created, changed and
// deleted with the editor, and the buildings the selected announcement is restricted to. An
// announcement without buildings is shown for the whole served stock, which its all_build flag
// records.
class TdBulletinsForm : public TListWindow {
    Q_OBJECT
public:
    explicit TdBulletinsForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBulletinsForm() override;

    // The buildings of the selected announcement.
    TVSTree* VST2() const { return FVST2; }
    QAction* actBullIns() const { return Action("actBullIns"); }
    QAction* actBullEdt() const { return Action("actBullEdt"); }
    QAction* actBullDel() const { return Action("actBullDel"); }
    QAction* actBuildIns() const { return FActBuildIns; }
    QAction* actBuildDel() const { return FActBuildDel; }

    // The selected announcement; nullptr when none is selected.
    TBullRec* CurrBull() const;

protected:
    // The building list follows the selection.
    void RowDeleted() override { LoadBuilds(); }

private:
    void LoadBuilds();
    void actBuildInsExecute();
    void actBuildDelExecute();
    void SetAllBuild(TreeNode* bull, bool allBuild);

    TVSTree* FVST2;
    QSplitter* FSplitter;
    QAction* FActBuildIns;
    QAction* FActBuildDel;
    QMenu* FPmBulletins;
    QMenu* FPmBuilds;
    // The announcement whose buildings VST2 shows (0: none).
    qint32 FShownBullID = 0;
};
