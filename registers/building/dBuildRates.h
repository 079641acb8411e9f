#pragma once

#include "RegisterWindow.h"

// "Размер платы (тарифы)" (TariffsDesc): the tariffs of a building, with "Применить к домам…".
class TdBuildRatesForm : public TRegisterWindow {
    Q_OBJECT
public:
    explicit TdBuildRatesForm(TRegisterSession session, QWidget* parent = nullptr);
};
