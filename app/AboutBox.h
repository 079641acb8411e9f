#pragma once

#include <QDialog>

// "О программе": logo, title, version of the running program and the portal's home page.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};
