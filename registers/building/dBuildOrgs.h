#pragma once

#include "RegisterWindow.h"

class TreeNode;

// "Обслуживающие организации" (ServiceOrgsDesc): the organizations of a building's service
// functions, with "Применить к домам…".
class TdBuildOrgsForm : public TRegisterWindow {
    Q_OBJECT
public:
    explicit TdBuildOrgsForm(TRegisterSession session, QWidget* parent = nullptr);

    // True only for the organization cell of a function row.
    static bool IsCellEditable(const TreeNode& node, int column);
};
