#pragma once

#include "BuildRec.h"

#include <QString>

// A row of the terminated contracts: a building and the reason its contract was terminated.
struct TDelBuildRec {
    TBuildRec ABuild;
    QString ANote;
    QString AOldNote;
    bool AChanged = false;

    void Accept() {
        AOldNote = ANote;
        AChanged = false;
    }
    void Revert() {
        ANote = AOldNote;
        AChanged = false;
    }
};
