#pragma once

#include "ListWindow.h"

struct TBadWorkRec;

// "Факты выявления ненадлежащего качества работ" (FindingsDesc): the organization's findings of the
// reporting year with the buildings concerned below each. Every change is written at once; beyond
// the list's commands, buildings are linked and unlinked and a scan is attached and removed.
class TdBadWorksForm : public TListWindow {
    Q_OBJECT
public:
    explicit TdBadWorksForm(TRegisterSession session, QWidget* parent = nullptr);

    // The record of the selected row (a finding or a building of one), or nullptr.
    TBadWorkRec* CurrBadWorkRec() const;
    // Whether a row offers attaching a file / removing the attached one.
    static bool CanAttachFile(const TBadWorkRec& r);
    static bool CanRemoveFile(const TBadWorkRec& r);
    // Cell text of a row as the grid shows it.
    static QString BadWorkText(const TBadWorkRec& r, int column);

protected:
    // A new finding: the buildings are picked at once.
    void RowAdded(TreeNode& finding) override;
    // The scan goes first: the finding is deleted only when the portal no longer has its file.
    bool BeforeDelete(TreeNode& finding) override;

private:
    void actBuildInsExecute();
    void actBuildDelExecute();
    void actFileAddExecute();
    void actFileDelExecute();
    // Writes the file fields of a finding and copies them to its rows.
    void SetFileFields(TreeNode* finding, const QString& guid, const QString& name, const QString& ext,
                       int size);
    // Takes the finding's scan off the portal; false when the portal kept it (and told the user).
    bool RemoveScan(TreeNode* finding);
    // Copies the file fields to the finding's record and its building rows.
    void ShowFileFields(TreeNode* finding, const QString& guid, const QString& name, const QString& ext,
                        int size);
};
