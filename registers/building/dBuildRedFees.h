#pragma once

#include "RegisterForm.h"

class QLabel;
class TVSTree;
class TreeNode;
struct TRedFeesRec;
struct TServiceRec;

// "Случаи снижения платы": the cases of fee reduction of the current building and reporting year,
// listed per service chosen in the service tree. Every add, edit and delete is written at once by
// the editor; the window has no pending state.
class TdBuildRedFeesForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdBuildRedFeesForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildRedFeesForm() override;

    TVSTree* VST1() const { return FVST1; } // cases
    TVSTree* VST2() const { return FVST2; } // services
    QLabel* lbRFServ() const { return FLbRFServ; }
    const TServiceRec* CurrRedFeesServRec() const;
    TRedFeesRec* CurrRedFeesRec() const;
    // The next application number of the organization: its highest over every building and year
    // plus one (1 for its first case).
    static int NextRegNum(const QString& orgINN);

protected:
    void RefreshData() override;

private:
    void LoadServices();
    void FilterByService();
    void actInsExecute();
    void actEdtExecute();
    void actDelExecute();

    TVSTree* FVST1;
    TVSTree* FVST2;
    QLabel* FLbRFServ;
};
