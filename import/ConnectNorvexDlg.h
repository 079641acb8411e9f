#pragma once

#include "NorvexConnection.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The values that the program's command line gives the connect dialog: all parameters joined with
// blanks and split at ";"; a part "server=…", "username=…" or "database=…" (names in any case) sets
// that box. Returns false when there are no parameters.
bool NorvexParamsFromArgs(const QStringList& args, TNorvexParams& params);

// The connect dialog of the Norvex database: user name, password, server (with a search for SQL
// Server instances) and database. "Соединить" connects; a refused login, an unreachable server and
// other errors are told, and after the third failed attempt of a showing the dialog closes with
// Cancel.
class TConnectNorvexDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectNorvexDlgForm(TNorvexConnection& connection, QWidget* parent = nullptr);

    // Fills the boxes (from `args`, the program's parameters without its name, or else from the
    // last connection and the default password) and resets the attempts.
    void Prepare(const QStringList& args);

    QLineEdit* edUser() const { return FEdUser; }
    QLineEdit* edPassword() const { return FEdPassword; }
    QComboBox* cbServer() const { return FCbServer; }
    QLineEdit* edDatabase() const { return FEdDatabase; }
    QPushButton* btnConnect() const { return FBtnConnect; }
    QToolButton* btnSearch() const { return FBtnSearch; }
    int Attempts() const { return FAttempts; }

    static constexpr int MaxAttempts = 3;

private:
    void btnConnectClick();
    void btnSearchClick();

    TNorvexConnection& FConnection;
    QLineEdit* FEdUser;
    QLineEdit* FEdPassword;
    QComboBox* FCbServer;
    QToolButton* FBtnSearch;
    QLineEdit* FEdDatabase;
    QPushButton* FBtnConnect;
    QPushButton* FBtnCancel;
    int FAttempts = 0;
};

// Opens the connection through the dialog (shown centred); true when connected.
bool ConnectNorvex(TNorvexConnection& connection, QWidget* parent = nullptr);
