/*
 * The organization's document register, over groups of type 2, with no building.
 */
#include "dOrgDocs.h"

TdOrgDocsForm::TdOrgDocsForm(TRegisterSession session, QWidget* parent)
    : TDocRegisterForm(std::move(session), {2, false, "actBuildDocAdd", "actBuildDocDel"}, parent) {
    setObjectName(QStringLiteral("dOrgDocsForm"));
    StartDocs();
}
