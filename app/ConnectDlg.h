#pragma once

#include "ConnectInput.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The sign-in dialog "Авторизация доступа": the user's portal login and password on the first
// tab, the HTTP proxy on the second. Whatever way it closes, the values (all but the user's
// password) are saved for the next run.
class TConnectDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectDlgForm(QWidget* parent = nullptr);

    // Fills the controls from the stored settings (if any were ever stored).
    void LoadSettings();
    // Stores the controls' values.
    void SaveSettings();
    // The proxy fields are enabled exactly when the proxy is used.
    void UpdateProxyControls();

    TConnectValues values() const;

    QAction* actConnect = nullptr;
    QAction* actCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    // Closing the dialog (OK, Cancel, Esc or the close box) saves the settings.
    void done(int result) override;

private:
    QWidget* createConnectTab();
    QWidget* createNetworkTab();
    void actConnectExecute();
    void actCancelExecute();

    QTabWidget* PageControl1 = nullptr;
    QLabel* imgLogo = nullptr;
    QLineEdit* edUserLog = nullptr;
    QLineEdit* edUserPwd = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* cbProxi = nullptr;
    QLineEdit* edPHost = nullptr;
    QLineEdit* edPLogin = nullptr;
    QLineEdit* edPPass = nullptr;
    QLineEdit* edPPort = nullptr;
};

// Runs the sign-in dialog. On OK copies its values into ConPrm and returns true; on any other
// result returns false (the program then ends).
bool RunConnectDialog(QWidget* parent = nullptr);

// What the user is told (once a session) when the proxy password cannot be kept.
QString ProxyPasswordNotKeptText();
