#pragma once

#include "ListWindow.h"

class QLabel;
struct TRedFeesRec;
struct TServiceRec;

// "Случаи снижения платы" (RedFeesDesc): the cases of fee reduction of the current building and
// reporting year, listed per service chosen in the service tree. Every add, edit and delete is
// written at once by the editor; the window has no pending state.
class TdBuildRedFeesForm : public TListWindow {
    Q_OBJECT
public:
    explicit TdBuildRedFeesForm(TRegisterSession session, QWidget* parent = nullptr);

    TVSTree* VST2() const { return SectionsGrid(); } // the sections
    QLabel* lbRFServ() const { return SectionLabel(); }
    const TServiceRec* CurrRedFeesServRec() const;
    TRedFeesRec* CurrRedFeesRec() const;
    // The next application number of the organization (RedFeesDesc::NextRegNum).
    static int NextRegNum(const QString& orgINN);
};
