#pragma once

#include "ListWindow.h"

class QLabel;
struct TComResRec;
struct TPurResRec;

// "Закупаемые коммунальные ресурсы" (PurResDesc): the resources the current organization buys, and
// per resource its purchases valid in the reporting year. Every add, edit and delete is written at
// once.
class TdPurResForm : public TListWindow {
    Q_OBJECT
public:
    explicit TdPurResForm(TRegisterSession session, QWidget* parent = nullptr);

    TVSTree* VST2() const { return SectionsGrid(); } // the sections
    QLabel* lbResName() const { return SectionLabel(); }
    const TComResRec* CurrComResRec() const;
    TPurResRec* CurrPurResRec() const;
    // Cell text of a purchase as the list shows it.
    static QString PurResText(const TPurResRec& r, int column);
};
