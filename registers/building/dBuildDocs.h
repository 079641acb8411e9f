#pragma once

#include "DocRegister.h"

class QAction;

// "Документы" of the buildings: the documents of groups of type 1, which the organization shows on
// the portal pages of the buildings it attaches them to. Beside the shared register: the current
// building, its attachment status column (teal when attached), and the commands that attach a
// document to the current building (also by double click), to all buildings or detach it from all.
class TdBuildDocsForm : public TDocRegisterForm {
    Q_OBJECT
public:
    explicit TdBuildDocsForm(TRegisterSession session, QWidget* parent = nullptr);

    QAction* actDocAddDel() const { return FActDocAddDel; }
    QAction* actDocAddAll() const { return FActDocAddAll; }
    QAction* actDocDelAll() const { return FActDocDelAll; }

    void actDocAddDelExecute();
    void actDocAddAllExecute();
    void actDocDelAllExecute();

    // The status column's text for a document.
    QString StatusText(const TDocRec& r) const;

protected:
    void MarkAttachedDocs() override;
    QString MarksJoin() const override;
    bool ShowsAttached(const TDocRec& r) const override { return HasBuilding() && r.ADocUsed; }
    // A new document of a building section is offered for the current building at once.
    void DocAdded() override;

private:
    bool actDocAddDelUpdate() const;
    void RepaintCurrDoc();

    QAction* FActDocAddDel;
    QAction* FActDocAddAll;
    QAction* FActDocDelAll;
};
