#pragma once

#include "DocRegister.h"

// "Документы" of the organization: the shared document register over the groups of type 2, without
// a building.
class TdOrgDocsForm : public TDocRegisterForm {
    Q_OBJECT
public:
    explicit TdOrgDocsForm(TRegisterSession session, QWidget* parent = nullptr);
};
