#pragma once

#include "RegisterForm.h"

class QAction;
class TVSTree;
class TreeNode;
struct TBadWorkRec;

// "Факты выявления ненадлежащего качества работ": the organization's findings of the reporting year
// with the buildings concerned below each. Every change is written at once.
class TdBadWorksForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBadWorksForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBadWorksForm() override;

    TVSTree* VST1() const { return FVST1; }
    // The record of the selected row (a finding or a building of one), or nullptr.
    TBadWorkRec* CurrBadWorkRec() const;
    // Whether a row offers attaching a file / removing the attached one.
    static bool CanAttachFile(const TBadWorkRec& r);
    static bool CanRemoveFile(const TBadWorkRec& r);
    // Cell text of a row as the grid shows it.
    static QString BadWorkText(const TBadWorkRec& r, int column);

protected:
    void RefreshData() override;

private:
    // The finding row of the selected row (itself, or the parent of a building row).
    TreeNode* SelectedFinding() const;
    void actInsExecute();
    void actEdtExecute();
    void actDelExecute();
    void actBuildInsExecute();
    void actBuildDelExecute();
    void actFileAddExecute();
    void actFileDelExecute();
    // Writes the file fields of a finding and copies them to its rows.
    void SetFileFields(TreeNode* finding, const QString& guid, const QString& name, const QString& ext,
                       int size);
    static void WriteFileFields(int bworkId, const QString& guid, const QString& name, const QString& ext,
                                int size);
    // Takes the finding's scan off the portal; false when the portal kept it (and told the user).
    bool RemoveScan(TreeNode* finding);
    // Copies the file fields to the finding's record and its building rows.
    void ShowFileFields(TreeNode* finding, const QString& guid, const QString& name, const QString& ext,
                        int size);

    TVSTree* FVST1;
};
