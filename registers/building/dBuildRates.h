#pragma once

#include "RegisterWindow.h"

// "Размер платы (тарифы)" (TariffsDesc): the tariffs of a building, with "Применить к домам…".
class TdBuildRatesForm : public TRegisterWindow {
    Q_OBJECT
public:
    explicit TdBuildRatesForm(TRegisterSession session, QWidget* parent = nullptr);

private:
    // "Применить к домам…": the tariffs stored for the building shown, all or those of the selected
    // rows and their groups, applied to other buildings of the served stock.
    void actApplyToBuildsExecute();
};
