#pragma once

#include "CloseUpComboBox.h"
#include "RegisterForm.h"

class QComboBox;
class QMenu;
class TLazyTreeModel;
class TVSTree;
class TreeNode;
struct TDemRec;

// "Заявки с сайта": the organization's requests of the chosen period as a two-level tree (the
// request, its replies loaded on first expansion). The user replies to a request, which marks it
// read, and may withdraw his own latest reply of a request.
class TdDemandsForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdDemandsForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdDemandsForm() override;

    TVSTree* VST1() const { return FVST1; }
    TCloseUpComboBox* cbDemDn() const { return FCbDemDn; }
    QAction* actDemNoteIns() const { return Action("actDemNoteIns"); }
    QAction* actDemNoteDel() const { return FActDemNoteDel; }
    QMenu* pmDemands() const { return FPmDemands; }

    // The record of the first selected row; nullptr when nothing is selected.
    const TDemRec* CurrDemRec() const;
    // Whether the row may be withdrawn: a reply of the session's user that is its request's last.
    bool CanDeleteNote(const TreeNode* node) const;

protected:
    void RefreshData() override;

private:
    void actDemNoteInsExecute();
    void actDemNoteDelExecute();
    void LoadNotes(TreeNode& request);
    int MeasureRow(const TreeNode& node) const;

    TLazyTreeModel* FModel;
    TVSTree* FVST1;
    TCloseUpComboBox* FCbDemDn;
    QAction* FActDemNoteDel;
    QMenu* FPmDemands;
};
