#pragma once

#include "InspectorValues.h"
#include "PassportTable.h"
#include "RegisterForm.h"

class TVSTInspector;
class TVSTree;

// The passport of a building ("Паспорт дома"): the columns of the building's row that the metadata
// description 1 lists, shown and edited in the record inspector. The window chooses the building,
// loads its row, and saves or reverts the changes; layout, labels, editors and lists come from the
// metadata.
class TdBuildForm : public TRegisterForm {
    Q_OBJECT
public:
    // The description of the passport.
    static constexpr int PassportTableID = PassportDescription;

    // Opens on the session's current building when there is one.
    explicit TdBuildForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildForm() override;

    const TValuesRec& EdtVals() const { return FEdtVals; }
    const TValuesRec& OldVals() const { return FOldVals; }
    TVSTree* VST1() const { return FVST1; }

protected:
    void RefreshData() override;
    void SaveChanges() override;
    void RevertAll() override;

private:
    TVSTree* FVST1;
    TVSTInspector* FInspector;
    TValuesRec FEdtVals;
    TValuesRec FOldVals;
};
