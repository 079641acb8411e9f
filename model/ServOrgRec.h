#pragma once

#include <QString>
#include <QtGlobal>

// A row of the service-organization register: a service function of the catalogue and the
// organization that performs it in the building.
struct TServOrgRec {
    // 0 section, 1 subsection, 2 a function that takes an organization.
    quint16 ALevel = 0;
    qint32 AServID = 0;
    qint32 AParentID = 0;
    QString AServName;
    QString AOrgINN;
    QString AOrgName;
    QString AOldOrgINN;
    QString AOldOrgName;
    bool AChanged = false;

    void Accept() {
        AOldOrgINN = AOrgINN;
        AOldOrgName = AOrgName;
        AChanged = false;
    }
    void Revert() {
        AOrgINN = AOldOrgINN;
        AOrgName = AOldOrgName;
        AChanged = false;
    }
};
