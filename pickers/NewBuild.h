#pragma once

#include "BuildRec.h"
#include "OkCancel.h"

class QLineEdit;

// "Создание дома": the house number of a building that the address register lacks, on the
// settlement and street the record names. OK checks the number, asks for confirmation and inserts
// the building.
class TNewBuildForm : public TOkCancelForm {
    Q_OBJECT
public:
    explicit TNewBuildForm(QWidget* parent = nullptr);

    // Fills the boxes from the record; the house number starts empty.
    void SetData(const TBuildRec& build);
    // The record as completed by OK.
    const TBuildRec& Data() const { return FData; }

    QLineEdit* edTown() const { return FEdTown; }
    QLineEdit* edStreet() const { return FEdStreet; }
    QLineEdit* edBuild() const { return FEdBuild; }

protected:
    void actOKExecute() override;
    bool actOKUpdate() override;
    void FormActivated() override;

private:
    TBuildRec FData;
    QLineEdit* FEdTown;
    QLineEdit* FEdStreet;
    QLineEdit* FEdBuild;
};

// Fills the new-building dialog from `build` (prepared by the caller: GUIDs, town, street) and shows
// it. True when the building was inserted; `build` then holds the completed record.
bool CreateBuild(TBuildRec& build);
