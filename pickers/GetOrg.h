#pragma once

#include "OrgRec.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QModelIndex;
class TVSTree;

// The organization picker: finds organizations by a fragment of the short name, the full name or
// the INN and hands back the complete card of the chosen one.
class TGetOrgForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetOrgForm(QWidget* parent = nullptr);

    // The card of the first selected row, or null when no row is selected.
    const TOrgRec* CurrOrg() const;

    QAction* actOK() const { return FActOK; }
    QAction* actCancel() const { return FActCancel; }
    QAction* actFind() const { return FActFind; }
    QLineEdit* edSearch() const { return FEdSearch; }
    TVSTree* VST1() const { return FVST1; }
    // The status bar's first field: the full name of the selected organization.
    QString StatusText() const { return FStatusText; }

private:
    void actOKExecute();
    bool actOKUpdate() const;
    void actFindExecute();
    bool actFindUpdate() const;
    void SearchReturnPressed();
    void SelectionChanged();
    void SetStatusText(const QString& text);

    QAction* FActOK;
    QAction* FActCancel;
    QAction* FActFind;
    QLineEdit* FEdSearch;
    TVSTree* FVST1;
    QLabel* FLbStatus1;
    QLabel* FLbStatus2;
    QString FStatusText;
};

// Shows the picker. On OK `org` receives every field of the chosen organization and the result is
// true; otherwise `org` is left as it was. The picker is created at the first call and reused, so
// a later call shows the list and search text the previous one left.
bool SelectOrg(TOrgRec& org);
