#pragma once

#include "RegisterForm.h"

class QLabel;
class TVSTree;
class TreeNode;
struct TComResRec;
struct TPurResRec;

// "Закупаемые коммунальные ресурсы": the resources the current organization buys, and per resource
// its purchases valid in the reporting year (a purchase across a year boundary is listed in both
// years). Every add, edit and delete is written at once.
class TdPurResForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdPurResForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdPurResForm() override;

    TVSTree* VST1() const { return FVST1; } // purchases
    TVSTree* VST2() const { return FVST2; } // resources
    QLabel* lbResName() const { return FLbResName; }
    const TComResRec* CurrComResRec() const;
    TPurResRec* CurrPurResRec() const;
    // Cell text of a purchase as the list shows it.
    static QString PurResText(const TPurResRec& r, int column);

protected:
    void RefreshData() override;

private:
    void LoadResources();
    void FilterByResource();
    void actInsExecute();
    void actEdtExecute();
    void actDelExecute();

    TVSTree* FVST1;
    TVSTree* FVST2;
    QLabel* FLbResName;
};
