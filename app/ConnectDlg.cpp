/*
 * Builds and runs the sign-in dialog: a two-tab form with the portal login and password on one tab
 * and the HTTP proxy on the other. RunConnectDialog fixes the order of calls: construct,
 * LoadSettings, a default port of 8080 when none is known, UpdateProxyControls, then exec. The
 * Connect and Cancel buttons trigger actions whose handlers run inside RunCommand. Connect
 * validates with CheckConnectInput and points at the first bad field. done() saves the settings
 * however the dialog closes. On OK the values become ConPrm; any other result asks the application
 * to quit.
 */
#include "ConnectDlg.h"

#include "AppLogo.h"
#include "CommandDispatcher.h"
#include "HSDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Object names matter here: CheckConnectInput reports fields by name and findChild finds them
// again, as RunConnectDialog does for edPPort.
QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The buddy ties each caption to its field, so a mnemonic in the caption, if it had one, would
// move focus to that field.
QLabel* label(const char* name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

TConnectDlgForm::TConnectDlgForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConnectDlgForm"));
    setWindowTitle(QStringLiteral("Авторизация доступа"));
    // These flags replace the defaults. Only a title and a close box appear, the window stays
    // above others, and on Windows it cannot be resized; setFixedSize fixes the size everywhere.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(277, 210);

    actConnect = new QAction(QStringLiteral("Подключение"), this);
    actConnect->setObjectName(QStringLiteral("actConnect"));
    // Both actions run their handlers inside RunCommand, the same wrapper the main window's
    // commands use.
    connect(actConnect, &QAction::triggered, this, [this] { RunCommand([this] { actConnectExecute(); }); });
    actCancel = new QAction(QStringLiteral("Отмена"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    // The shortcut fires only because the action is added to the dialog below; an action that
    // belongs to no widget ignores keys.
    actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(actCancel, &QAction::triggered, this, [this] { RunCommand([this] { actCancelExecute(); }); });
    addAction(actCancel);

    // The actions must exist before the tabs, because the buttons take their captions from them.
    // The tabs must exist before imgLogo and cbProxi are used below, because the tab builders
    // create those controls.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(createConnectTab(), QStringLiteral("Подключение"));
    PageControl1->addTab(createNetworkTab(), QStringLiteral("Настройки сети"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    // FormCreate: the logo.
    imgLogo->setPixmap(AppLogo());

    // clicked fires only on user clicks, not on setChecked. LoadSettings therefore does not update
    // the fields, so RunConnectDialog calls UpdateProxyControls itself after loading.
    connect(cbProxi, &QCheckBox::clicked, this, [this] { UpdateProxyControls(); });
}

QWidget* TConnectDlgForm::createConnectTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsConnect"));

    imgLogo = new QLabel(page);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(48, 48);
    auto* title = new QLabel(QStringLiteral("Domarix"), page);
    title->setObjectName(QStringLiteral("lbTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // The title is 1.4 times the default size; for example, the application's 8 pt becomes 11.2
    // pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    title->setFont(bold);
    auto* head = new QHBoxLayout;
    head->addWidget(imgLogo);
    head->addWidget(title, 1);

    edUserLog = lineEdit("edUserLog", page);
    edUserPwd = lineEdit("edUserPwd", page);
    edUserPwd->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(label("lbUserLog", QStringLiteral("Логин"), edUserLog, page), edUserLog);
    form->addRow(label("lbUserPwd", QStringLiteral("Пароль"), edUserPwd, page), edUserPwd);

    btnConnect = new QPushButton(actConnect->text(), page);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    // As the default button, Connect is pressed by Enter in either text field. Cancel is not
    // auto-default, so focusing it does not make Enter press it.
    btnConnect->setDefault(true);
    btnConnect->setAutoDefault(true);
    // The buttons trigger the actions rather than calling handlers, so a click and the action
    // itself go through the same RunCommand path.
    connect(btnConnect, &QPushButton::clicked, actConnect, &QAction::trigger);
    btnCancel = new QPushButton(actCancel->text(), page);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The tab order is login, password, Connect, Cancel, set explicitly instead of following
    // creation order.
    setTabOrder(edUserLog, edUserPwd);
    setTabOrder(edUserPwd, btnConnect);
    setTabOrder(btnConnect, btnCancel);
    return page;
}

QWidget* TConnectDlgForm::createNetworkTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsNetwork"));

    cbProxi = new QCheckBox(QStringLiteral("Использовать прокси"), page);
    cbProxi->setObjectName(QStringLiteral("cbProxi"));
    edPHost = lineEdit("edPHost", page);
    // This matches TConnectSettings' default host, so a first run shows the same value as the
    // loaded defaults.
    edPHost->setText(QStringLiteral("localhost"));
    edPLogin = lineEdit("edPLogin", page);
    edPPass = lineEdit("edPPass", page);
    edPPass->setEchoMode(QLineEdit::Password);
    edPPort = lineEdit("edPPort", page);
    // A whole number; the sign is allowed, decimals are not.
    edPPort->setValidator(new QIntValidator(edPPort));

    auto* form = new QFormLayout;
    form->addRow(label("lbPHost", QStringLiteral("Прокси сервер"), edPHost, page), edPHost);
    form->addRow(label("lbPLogin", QStringLiteral("Логин прокси"), edPLogin, page), edPLogin);
    form->addRow(label("lbPPass", QStringLiteral("Пароль"), edPPass, page), edPPass);
    form->addRow(label("lbPPort", QStringLiteral("Порт"), edPPort, page), edPPort);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbProxi);
    layout->addLayout(form);
    layout->addStretch(1);

    setTabOrder(cbProxi, edPHost);
    setTabOrder(edPHost, edPLogin);
    setTabOrder(edPLogin, edPPass);
    setTabOrder(edPPass, edPPort);
    return page;
}

void TConnectDlgForm::LoadSettings() {
    // Reading starts from the controls' current values, so a PUsed or PPort missing from storage
    // keeps what the dialog shows. If nothing was ever stored, no control is touched.
    TConnectSettings s = values().stored;
    if (!ReadConnectSettings(s))
        return;
    edUserLog->setText(s.UserLog);
    cbProxi->setChecked(s.PUsed);
    edPHost->setText(s.PHost);
    edPPort->setText(s.PPort);
    edPLogin->setText(s.PLogin);
    edPPass->setText(s.PPass);
}

void TConnectDlgForm::SaveSettings() {
    // values().stored leaves out the portal password, so that password is never written anywhere.
    const TConnectSettings stored = values().stored;
    // Told once a session: the user can still sign in, only the password is asked for again.
    static bool toldNotKept = false;
    // The notice appears only when the write failed, there was a proxy password to lose, and it
    // has not yet been shown in this process. An empty password loses nothing, so it is not
    // reported.
    if (!WriteConnectSettings(stored) && !stored.PPass.isEmpty() && !toldNotKept) {
        toldNotKept = true;
        MsgInfo(ProxyPasswordNotKeptText());
    }
}

QString ProxyPasswordNotKeptText() {
    return QStringLiteral("Хранилище паролей системы недоступно: пароль прокси не будет сохранён, "
                          "при следующем запуске его нужно будет ввести снова.");
}

void TConnectDlgForm::UpdateProxyControls() {
    const bool on = cbProxi->isChecked();
    // The casts give the initializer list a single element type. The checkbox itself stays enabled
    // so the proxy can be switched back on.
    for (QWidget* w : {static_cast<QWidget*>(edPHost), static_cast<QWidget*>(edPPort),
                       static_cast<QWidget*>(edPLogin), static_cast<QWidget*>(edPPass)})
        w->setEnabled(on);
}

// Each call reads every control afresh and returns a snapshot, used for checking, for saving and
// for building ConPrm.
TConnectValues TConnectDlgForm::values() const {
    TConnectValues v;
    v.stored.UserLog = edUserLog->text();
    v.stored.PUsed = cbProxi->isChecked();
    v.stored.PHost = edPHost->text();
    v.stored.PPort = edPPort->text();
    v.stored.PLogin = edPLogin->text();
    v.stored.PPass = edPPass->text();
    v.UserPwd = edUserPwd->text();
    return v;
}

void TConnectDlgForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each time the dialog is shown it is centred on the primary screen's available area; with no
    // screen, the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The dialog always opens on the first tab. Focus goes to the login when it is empty,
    // otherwise to the password, for example after a stored login was loaded.
    PageControl1->setCurrentIndex(0);
    QLineEdit* first = edUserLog->text().isEmpty() ? edUserLog : edUserPwd;
    first->setFocus(Qt::OtherFocusReason);
}

// Accept, reject, Esc and the close box all end in done(), so saving here covers every way out,
// and it happens before the base class closes the dialog.
void TConnectDlgForm::done(int result) {
    SaveSettings();
    QDialog::done(result);
}

void TConnectDlgForm::actConnectExecute() {
    // Checks run in order: login, password, proxy host, proxy port. On the first problem the tab
    // holding the field is shown, and the error refers to the control found by its object name.
    if (const auto problem = CheckConnectInput(values())) {
        PageControl1->setCurrentIndex(problem->tab);
        MsgErrorAbort(problem->message, findChild<QWidget*>(problem->field));
    }
    accept();
}

void TConnectDlgForm::actCancelExecute() {
    reject();
}

bool RunConnectDialog(QWidget* parent) {
    TConnectDlgForm dlg(parent);
    dlg.LoadSettings();
    auto* port = dlg.findChild<QLineEdit*>(QStringLiteral("edPPort"));
    // Only an empty field gets 8080. A stored port was turned into text by ReadConnectSettings, so
    // even a stored 0 shows as "0" and stays.
    if (port->text().isEmpty())
        port->setText(QStringLiteral("8080"));
    dlg.UpdateProxyControls();
    if (dlg.exec() != QDialog::Accepted) {
        // The false result tells the caller the sign-in was abandoned, alongside the request to
        // quit.
        QCoreApplication::quit();
        return false;
    }
    // ToConPrm turns the port text into a number; an empty or non-numeric field gives 0.
    ConPrm = ToConPrm(dlg.values());
    return true;
}
