#pragma once

#include "BuildRec.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class TVSTree;
class TreeNode;

// The served housing stock of the current organization: choose one of its buildings, attach a
// building found in the address tree, or detach one. Every attach and detach is written at once.
// The search field shows the buildings whose address holds the typed words; Enter in it goes to
// the first of them.
class TGetBuildForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetBuildForm(QWidget* parent = nullptr);

    // Shows the stock of the organization: loads it unless it is loaded for this INN already (the
    // list the user left is kept then). An empty INN gives an empty list. Raises the error of a
    // failed load after emptying the list; the next call loads again.
    void ShowOrg(const QString& orgINN);
    const QString& LoadedINN() const { return FLoadedINN; }

    // The record of the first selected row, or null.
    const TBuildRec* CurrBuild() const;

    TVSTree* VST1() const { return FVST1; }
    QAction* actOK() const { return FActOK; }
    QAction* actCancel() const { return FActCancel; }
    QAction* actAdd() const { return FActAdd; }
    QAction* actDel() const { return FActDel; }
    QMenu* pmList() const { return FPmList; }
    QLineEdit* edSearch() const { return FEdSearch; }

private:
    void LoadBuilds(const QString& orgINN);
    void UpdateCaption();
    TreeNode* FindBuild(const QString& houseGuid) const;
    void FocusRow(TreeNode* node);
    void ApplySearch();
    void SearchReturnPressed();

    void actOKExecute();
    bool actOKUpdate() const;
    void actAddExecute();
    void actDelExecute();
    bool actDelUpdate() const;

    QAction* FActOK;
    QAction* FActCancel;
    QAction* FActAdd;
    QAction* FActDel;
    QMenu* FPmList;
    QLineEdit* FEdSearch;
    TVSTree* FVST1;
    QString FOrgINN;    // the organization whose stock is shown
    QString FLoadedINN; // the organization the list was loaded for; empty before the first load
    bool FLoaded = false;
};

// Shows the served housing stock of the organization with the INN. On OK `build` receives the
// chosen building and the result is true; otherwise `build` is left as it was. The dialog is
// created at the first call and reused: the list is reloaded only for another organization.
bool SelectServedBuild(TBuildRec& build, const QString& orgINN);
