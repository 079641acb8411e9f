#pragma once

#include "AddrObjRec.h"
#include "BuildRec.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeView;
class TLazyTreeModel;
class TVSTree;
class TreeNode;

// The building picker over the whole address register: the FIAS tree of address objects, loaded a
// level at a time, and the current buildings of the object chosen in it. Returns only a building
// that no organization serves yet; can create a building that the register lacks.
class TGetBuildAllForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetBuildAllForm(QWidget* parent = nullptr);

    // The organization the building is chosen for (its own buildings are refused with their own
    // message).
    void SetOrgINN(const QString& orgINN) { FOrgINN = orgINN; }
    // Loads the regions while the tree is empty. Raises EDatabaseError.
    void LoadTop();
    // Loads the children of an address node unless they are loaded (no-op for objects without
    // children). Raises EDatabaseError.
    void LoadChildren(TreeNode* node);
    // Shows the buildings of the selected address object on the "Здания" tab when it has current
    // buildings.
    void ShowBuildings();
    // Adds a building typed by the user to the object whose buildings are shown.
    void NewBuild();

    // The record of the first selected address node / building row, or null.
    const TAddrObjRec* CurrAddrObj() const;
    const TBuildRec* CurrAddrBuild() const;
    const TBuildRec* CurrBuild() const { return CurrAddrBuild(); }
    // The object whose buildings are shown (empty before the first list).
    const TAddrObjRec& ShownAddrObj() const { return FCurrAddrObj; }

    QTabWidget* pcMain() const { return FPcMain; }
    QTreeView* VST1() const { return FVST1; }
    TLazyTreeModel* AddrModel() const { return FAddrModel; }
    TVSTree* VST2() const { return FVST2; }
    QLabel* lbStatus() const { return FLbStatus; }
    QAction* actOK() const { return FActOK; }
    QAction* actCancel() const { return FActCancel; }
    QAction* actNewBuild() const { return FActNewBuild; }
    QMenu* pmBuilds() const { return FPmBuilds; }

private:
    void AddrDoubleClicked();
    void actOKExecute();
    bool actOKUpdate() const;
    bool actNewBuildUpdate() const;
    void SetBuildCountLabel();

    QAction* FActOK;
    QAction* FActCancel;
    QAction* FActNewBuild;
    QMenu* FPmBuilds;
    QTabWidget* FPcMain;
    QTreeView* FVST1;
    TLazyTreeModel* FAddrModel;
    TVSTree* FVST2;
    QLabel* FLbStatus;
    TAddrObjRec FCurrAddrObj;
    QString FOrgINN;
};

// Shows the building picker for the organization with the INN. On OK `build` receives the chosen
// building (served by nobody) and the result is true. The picker is created at the first call and
// reused with its tree, building list and selection.
bool SelectBuild(TBuildRec& build, const QString& orgINN);
