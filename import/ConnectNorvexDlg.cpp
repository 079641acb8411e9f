/*
 * Builds and runs the Norvex connect dialog. NorvexParamsFromArgs reads connection values from the
 * command line, and Prepare fills the boxes from them or from the last connection. btnConnectClick
 * then hands the typed values to TNorvexConnection::Open. A failed open is reported at the box it
 * concerns and counted, and the dialog is accepted only after an open that threw nothing.
 * ConnectNorvex judges success by the connection's state, not by how the dialog was closed.
 */
#include "ConnectNorvexDlg.h"

#include "CommandDispatcher.h"
#include "HSDialogs.h"
#include "SQLUtils.h"
#include "SqlServerSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

bool NorvexParamsFromArgs(const QStringList& args, TNorvexParams& params) {
    if (args.isEmpty())
        return false;
    // Joining first lets one part spread over several arguments. {"server=db1;",
    // "username=user1;database=main"} becomes "server=db1; username=user1;database=main", which is
    // cut into three parts.
    QString rest = args.join(u' ');
    while (!rest.isEmpty()) {
        const QString part = CutFirst(QStringLiteral(";"), rest).trimmed();
        // Empty parts, such as the one between two adjacent semicolons, are skipped.
        if (part.isEmpty())
            continue;
        // Only the key is compared without regard to case, and the value after "=" is kept as
        // written. Any other part is ignored, a password among them.
        if (part.left(7).compare(QLatin1String("server="), Qt::CaseInsensitive) == 0)
            params.server = part.mid(7);
        else if (part.left(9).compare(QLatin1String("username="), Qt::CaseInsensitive) == 0)
            params.user = part.mid(9);
        else if (part.left(9).compare(QLatin1String("database="), Qt::CaseInsensitive) == 0)
            params.database = part.mid(9);
    }
    // True for any non-empty argument list, even when no part matched. Fields that no part names
    // keep what params already held.
    return true;
}

TConnectNorvexDlgForm::TConnectNorvexDlgForm(TNorvexConnection& connection, QWidget* parent)
    : QDialog(parent), FConnection(connection) {
    setObjectName(QStringLiteral("ConnectNorvexDlgForm"));
    setWindowTitle(QStringLiteral("Соединение"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* heading = new QLabel(QStringLiteral("Подключение к базе Norvex"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* form = new QFormLayout;
    FEdUser = new QLineEdit(this);
    FEdUser->setObjectName(QStringLiteral("edUser"));
    FEdPassword = new QLineEdit(this);
    FEdPassword->setObjectName(QStringLiteral("edPassword"));
    FEdPassword->setEchoMode(QLineEdit::Password);
    FCbServer = new QComboBox(this);
    FCbServer->setObjectName(QStringLiteral("cbServer"));
    FCbServer->setEditable(true);
    FCbServer->setMinimumWidth(220);
    FBtnSearch = new QToolButton(this);
    FBtnSearch->setObjectName(QStringLiteral("btnSearch"));
    FBtnSearch->setText(QStringLiteral("..."));
    FBtnSearch->setToolTip(QStringLiteral("Найти серверы в сети"));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(FCbServer, 1);
    serverRow->addWidget(FBtnSearch);
    FEdDatabase = new QLineEdit(this);
    FEdDatabase->setObjectName(QStringLiteral("edDatabase"));
    form->addRow(QStringLiteral("&Имя"), FEdUser);
    form->addRow(QStringLiteral("&Пароль"), FEdPassword);
    // A row of a layout gets a label of its own: the mnemonic needs the box it leads to.
    auto* serverLabel = new QLabel(QStringLiteral("&Сервер"), this);
    serverLabel->setBuddy(FCbServer);
    form->addRow(serverLabel, serverRow);
    form->addRow(QStringLiteral("База данных"), FEdDatabase);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FBtnConnect = new QPushButton(QStringLiteral("Соединить"), this);
    FBtnConnect->setObjectName(QStringLiteral("btnConnect"));
    FBtnConnect->setDefault(true);
    FBtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FBtnConnect);
    buttons->addWidget(FBtnCancel);
    layout->addLayout(buttons);

    // Tab runs through the boxes in the form's order, then on to the two buttons.
    setTabOrder(FEdUser, FEdPassword);
    setTabOrder(FEdPassword, FCbServer);
    setTabOrder(FCbServer, FEdDatabase);
    setTabOrder(FEdDatabase, FBtnConnect);
    setTabOrder(FBtnConnect, FBtnCancel);

    connect(FBtnConnect, &QPushButton::clicked, this, [this] { RunCommand([this] { btnConnectClick(); }); });
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FBtnSearch, &QToolButton::clicked, this, [this] { RunCommand([this] { btnSearchClick(); }); });
}

void TConnectNorvexDlgForm::Prepare(const QStringList& args) {
    FAttempts = 0;
    TNorvexParams p;
    if (NorvexParamsFromArgs(args, p)) {
        FEdUser->setText(p.user);
        // Command-line parameters carry no password, so the box is emptied; the default password
        // is filled in only when the last connection is used.
        FEdPassword->clear();
        FCbServer->setEditText(p.server);
        FEdDatabase->setText(p.database);
    } else {
        const TNorvexParams last = FConnection.Params();
        FEdUser->setText(last.user);
        FCbServer->setEditText(last.server);
        FEdDatabase->setText(last.database);
        FEdPassword->setText(TNorvexConnection::DefaultPassword());
    }
    // When a user name is already known, typing starts at the password.
    if (!FEdUser->text().isEmpty())
        FEdPassword->setFocus();
    else
        FEdUser->setFocus();
}

void TConnectNorvexDlgForm::btnConnectClick() {
    if (FEdUser->text().isEmpty())
        MsgErrorAbort(QStringLiteral("Не введено имя пользователя"), FEdUser);
    // The server is the combo's current text, so a typed name that is not in the list is used as
    // it stands.
    TNorvexParams p;
    p.user = FEdUser->text();
    p.password = FEdPassword->text();
    p.server = FCbServer->currentText();
    p.database = FEdDatabase->text();
    try {
        FConnection.Open(p);
    } catch (const ENorvexConnectError& e) {
        // Only ENorvexConnectError failures are counted; any other exception leaves FAttempts
        // unchanged.
        ++FAttempts;
        switch (e.kind()) {
        case ENorvexConnectError::AuthFailed:
            // The password is selected so that the next keystrokes replace it.
            FEdPassword->setFocus();
            FEdPassword->selectAll();
            MsgErrorFmt(QStringLiteral("Неверный пароль для пользователя \"%s\""), {p.user}, FEdPassword);
            break;
        case ENorvexConnectError::Unreachable:
            FCbServer->setFocus();
            MsgErrorFmt(QStringLiteral("Ошибка: %s"), {e.message()}, FCbServer);
            break;
        default:
            MsgErrorFmt(QStringLiteral("Ошибка: %s"), {e.message()});
            break;
        }
        // With MaxAttempts 3, the first two failures keep the dialog open for another try, and the
        // third closes it with reject. Prepare resets the count for the next showing.
        if (FAttempts >= MaxAttempts)
            reject();
        return;
    }
    accept();
}

void TConnectNorvexDlgForm::btnSearchClick() {
    const QString text = FCbServer->currentText();
    // processEvents lets the placeholder paint before FindSqlServers blocks the dialog.
    FCbServer->setEditText(QStringLiteral("Идет поиск ..."));
    QCoreApplication::processEvents();
    QStringList found;
    try {
        found = FindSqlServers();
    } catch (...) {
        // On a failed search the user's text is put back before the error goes on to the caller.
        FCbServer->setEditText(text);
        throw;
    }
    // clear also empties an editable combo's text, so the text saved at the start is restored
    // after the found servers are listed.
    FCbServer->clear();
    FCbServer->addItems(found);
    FCbServer->setEditText(text);
}

bool ConnectNorvex(TNorvexConnection& connection, QWidget* parent) {
    TConnectNorvexDlgForm dialog(connection, parent);
    dialog.Prepare(QCoreApplication::arguments().mid(1));
    dialog.exec();
    // The result is read from the connection, not from exec's return value.
    return connection.IsConnected();
}
