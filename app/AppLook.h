#pragma once

class QApplication;

// The program's light-blue look, set once at start.
void ApplyAppLook(QApplication& app);
