#pragma once

#include "DocRecs.h"
#include "RegisterForm.h"

class QLabel;
class QMenu;
class TVSTree;
class TreeNode;

// The document register shared by the building and organization documents: sections and groups of
// one type on the left (VST2), the documents of the organization and reporting year on the right
// (VST1), of which only those of the selected group are shown. Documents are uploaded into the
// selected group (level 1) and deleted with their portal files; every change is written at once.
//
// A document row never points at a missing file: a row that cannot be written after an upload has
// its file deleted again, and a deletion removes the row inside a transaction that is committed only
// after the portal deleted the file.
class TDocRegisterForm : public TRegisterForm {
    Q_OBJECT
public:
    // What differs between the registers that share this one.
    struct TKind {
        quint16 groupType = 1;         // the Doc_groups type listed
        bool building = false;         // whether the window has a current building
        const char* addName = nullptr; // object names of the add and delete commands
        const char* delName = nullptr;
    };

    TDocRegisterForm(TRegisterSession session, const TKind& kind, QWidget* parent = nullptr);
    ~TDocRegisterForm() override;

    TVSTree* VST1() const { return FVST1; }
    TVSTree* VST2() const { return FVST2; }
    QLabel* LBDocGroup() const { return FLBDocGroup; }
    QMenu* pmBuildDoc() const { return FPmBuildDoc; }
    // The selected group and document, nullptr when none is selected.
    const TDocGroupRec* CurrDocGroupRec() const;
    TDocRec* CurrDocRec() const;
    TreeNode* CurrDocNode() const;

    // Selects the group with that id (nullptr: clears the selection) as a click would.
    void SelectDocGroup(qint32 groupId);

    // The size column's text: "1,5 КБ" in a Russian locale.
    static QString FileSizeText(qint32 bytes);

    void actDocAddExecute();
    void actDocDelExecute();

protected:
    // A year switch reloads the documents; a building switch only marks the attached ones.
    void RefreshData() override;
    // Marks the documents attached to the current building (building registers).
    virtual void MarkAttachedDocs() {}
    // What joins the current building's attachments (alias BD) to the documents (alias DC) when the
    // documents are read; empty when the register does not mark them.
    virtual QString MarksJoin() const { return QString(); }
    // Whether column 0 shows the attached-document image for this row.
    virtual bool ShowsAttached(const TDocRec&) const { return false; }
    // A document was uploaded and is the focused row now.
    virtual void DocAdded() {}

    // Loads the groups and the documents; the derived window adds its own columns and commands,
    // then calls StartDocs().
    void StartDocs();

    const TKind FKind;

private:
    QString DocsQuery(bool withGroups) const;
    void RefreshDocs();
    void FilterDocs();
    void VST2Change();

    TVSTree* FVST1;
    TVSTree* FVST2;
    QLabel* FLBDocGroup;
    QMenu* FPmBuildDoc;
    int FLoadedYear = -1;
    bool FGroupsLoaded = false;
};
