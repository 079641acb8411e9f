#pragma once

#include "BuildRec.h"
#include "InspectorValues.h"
#include "MDIChild.h"
#include "RegisterSession.h"
#include "RegisterToolBars.h"

#include "MDIChild.h"

class QAction;
class TVSTInspector;
class TVSTree;

// The passport of a building ("Паспорт дома"): the columns of the building's row that the metadata
// description 1 lists, shown and edited in the record inspector. The window chooses the building,
// loads its row, and saves or reverts the changes; layout, labels, editors and lists come from the
// metadata.
class TdBuildForm : public TMDIChildForm {
    Q_OBJECT
public:
    // The description of the passport.
    static constexpr int PassportTableID = 1;

    // Opens on the session's current building when there is one.
    explicit TdBuildForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdBuildForm() override;

    const TBuildRec& CurrBuild() const { return FCurrBuild; }
    // Switches to another building: nothing for the building shown; with unsaved changes asks
    // whether to save them first (Cancel stays on the building shown).
    void SetCurrBuild(const TBuildRec& build);

    bool UnSaved() const { return FUnSaved; }
    const TValuesRec& EdtVals() const { return FEdtVals; }
    const TValuesRec& OldVals() const { return FOldVals; }

    TVSTree* VST1() const { return FVST1; }
    QAction* actSave() const { return FActions.actSave; }
    QAction* actCancel() const { return FActions.actCancel; }
    QAction* actClose() const { return FActions.actClose; }
    QAction* actGetBuild() const { return FActions.actGetBuild; }

private:
    void LoadBuild();
    void Save();

    void actSaveExecute();
    void actCancelExecute();
    void actGetBuildExecute();

    TRegisterSession FSession;
    TRegisterActions FActions;
    TVSTree* FVST1;
    TVSTInspector* FInspector;
    TBuildRec FCurrBuild;
    TValuesRec FEdtVals;
    TValuesRec FOldVals;
    bool FUnSaved = false;
};
