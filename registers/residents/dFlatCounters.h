#pragma once

#include "RegisterForm.h"

#include <QHash>

class QComboBox;
class QLabel;
class TVSTDateBox;
class TVSTree;

// "Показания счетчиков": the organization's meter readings of a meter type submitted after a date,
// in the grid of the inspector description of the readings (table 3), sortable by any column and
// exported to a workbook or a text file. The window only reads.
class TdFlatCountersForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdFlatCountersForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdFlatCountersForm() override;

    TVSTree* VST1() const { return FVST1; }
    QComboBox* cbCType() const { return FCbCType; }
    TVSTDateBox* edDT1() const { return FEdDT1; }
    QAction* actRequery() const { return FActRequery; }
    // "Выбрано показаний: N" after a selection; empty before the first.
    QLabel* lbCount() const { return FLbCount; }
    QAction* actExpExcel() const { return Action("actExpExcel"); }
    QAction* actExpTxt() const { return Action("actExpTxt"); }
    // The column of the readings' marks ("Отметка").
    int FlagColumn() const { return FFlagColumn; }

protected:
    // The grid stays empty until "Выборка".
    void RefreshData() override {}

private:
    void actRequeryExecute();
    void actExpTxtExecute();

    TVSTree* FVST1;
    QComboBox* FCbCType;
    TVSTDateBox* FEdDT1;
    QAction* FActRequery;
    QLabel* FLbCount;
    int FFlagColumn = -1;
    // The value index of the reading's id, and the marks of the readings shown by id.
    int FIdVI = -1;
    QHash<qint64, QString> FFlags;
    bool FMarksUnavailableTold = false;
};
