/*
 * Implements the main window: an MDI area for register windows, a menu bar built from
 * RegisterTable plus fixed commands, a hidden SQL monitor dock for administrators, and a status
 * bar with a hint label and a progress bar. Register window classes are registered by tag with a
 * factory in a process-wide map. OpenRegister and ShowChildForm reuse an open window of the same
 * class, and UpdateViewChecks keeps each command's check mark in step with the open windows. The
 * current organization lives in FCurrOrg; switching it first closes every child window, then
 * re-evaluates command rules. The constructor installs the portal transfer link, whose callbacks
 * drive the progress bar. Closing the window closes all children and reports the user's departure
 * to the database.
 */
#include "MainForm.h"

#include "AboutBox.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "GetOrg.h"
#include "HSDialogs.h"
#include "MDIChild.h"
#include "OrgQuery.h"
#include "PortalHttpClient.h"
#include "PortalSettings.h"
#include "PortalTransfer.h"
#include "PortalUserHash.h"
#include "RegisterTable.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "SignInOrgCard.h"
#include "SqlMonitorView.h"
#include "eOrg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace {

// This points at the live main window and is returned by instance(). The constructor sets it; the
// destructor clears it only while it still points at that window.
TMainForm* g_mainForm = nullptr;

// A registered child window: the class it is looked up by and the factory that creates a new
// instance.
struct ChildClass {
    const QMetaObject* cls = nullptr;
    TMainForm::ChildFactory factory;
};

// A function-local static is built on first use, so RegisterChildForm works whenever it is first
// called, even during static initialization.
std::map<int, ChildClass>& childClasses() {
    static std::map<int, ChildClass> classes;
    return classes;
}

const QString NoOrgCaption = QStringLiteral("Организация не выбрана");

// Name of the dynamic property in which a subwindow keeps the window state it had just before it
// was minimized.
const char* const StateBeforeMinimized = "stateBeforeMinimized";

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    g_mainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Domarix"));
    // Closing the main window hides it but does not delete the object, so its owner decides when
    // it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdi);
    // Switching between windows refreshes the register commands' check marks.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateViewChecks);

    // Each chunk the HTTP client reports advances the progress bar by that many bytes;
    // ProgressStep caps the value at the maximum.
    auto* http = new TPortalHttpClient([this](qint64 bytes) { ProgressStep(int(bytes)); }, this);
    // The authorities the sign-in trusted; the sign-in has already refused a file without any.
    if (const QString caFile = PortalCaFile(); !caFile.isEmpty())
        http->setCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    m_http = http;
    TTransferLink transfer;
    transfer.http = m_http;
    transfer.portalAddress = PortalAddress();
    // The lambdas read FCurrOrg when a transfer runs, so a transfer always uses the organization
    // that is current at that moment.
    transfer.orgINN = [this] { return FCurrOrg.AOrgINN; };
    transfer.progressStart = [this](int maximum) { ProgressStart(maximum); };
    transfer.progressSet = [this](int value) { ProgressSet(value); };
    SetTransferLink(transfer);

    // Order matters: actions exist before the menus that hold them, and createMenus makes
    // m_adminMenu, which createMonitor adds its toggle to.
    createActions();
    createMenus();
    createMonitor();
    createStatusBar();

    // FormCreate: the administrator's menu and the picker only for administrators, then the
    // user's own organization.
    m_adminMenu->menuAction()->setVisible(AppPrm.AIsAdmin);
    actGetOrg->setVisible(AppPrm.AIsAdmin);
    // Loading goes through RunCommand like any command. On success setCurrOrg renames the
    // organization menu and re-evaluates command rules.
    RunCommand([this] { LoadOrg(AppPrm.AOrgINN); });
}

TMainForm::~TMainForm() {
    // The MDI area goes after this object's members: it must not call back into them.
    disconnect(m_mdi, nullptr, this, nullptr);
    if (g_mainForm == this) {
        g_mainForm = nullptr;
        // Clearing the link keeps transfers from calling callbacks that captured this window.
        SetTransferLink({});
    }
}

TMainForm* TMainForm::instance() {
    return g_mainForm;
}

// For example, a 1920 × 1040 available area gives a 1728 × 936 window centred in it; this size
// holds when maximizing has no effect.
void TMainForm::ShowOnScreen() {
    // Without a window manager "maximized" does nothing: the size is set as well.
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        const QSize size = available.size() * 0.9;
        setGeometry(QRect(available.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
    showMaximized();
}

void TMainForm::RegisterChildForm(int tag, const QMetaObject* cls, ChildFactory factory) {
    // Registering again under the same tag replaces the earlier class and factory.
    childClasses()[tag] = ChildClass{cls, std::move(factory)};
}

QAction* TMainForm::makeAction(const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint);
    // The tooltip falls back to the caption when there is no hint, as happens for actGetOrg.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    return action;
}

void TMainForm::createActions() {
    // An organization counts as current once its INN is not empty; each enabler below gets its own
    // copy of this lambda.
    const auto hasOrg = [this] { return !FCurrOrg.AOrgINN.isEmpty(); };
    for (const TRegisterEntry& c : RegisterTable()) {
        QAction* action = makeAction(c.command, QString::fromUtf8(c.caption), QString::fromUtf8(c.hint));
        // The action's data carries the entry's id, which ViewChildForm passes to OpenRegister as
        // the tag.
        action->setData(int(c.id));
        action->setCheckable(true);
        const bool atStart = c.enabledAtStart;
        BindCommand(
            action, [this, action] { ViewChildForm(action); },
            [hasOrg, atStart] { return atStart || hasOrg(); });
        // A checkable action toggles itself when triggered; the check mark follows the open windows.
        connect(action, &QAction::triggered, this, &TMainForm::UpdateViewChecks, Qt::QueuedConnection);
        // Actions are stored by id, so addRegisterCommands and UpdateViewChecks can find each one
        // by tag.
        m_registerActions[int(c.id)] = action;
    }
    actEditOrg = makeAction("actEditOrg", QStringLiteral("Информация об организации"),
                            QStringLiteral("Редактировать информацию об организации"));
    BindCommand(
        actEditOrg, [this] { actEditOrgExecute(); }, hasOrg);
    actGetOrg = makeAction("actGetOrg", QStringLiteral("Выбрать организацию из справочника"), QString());
    BindCommand(actGetOrg, [this] { actGetOrgExecute(); });
    actAbout = makeAction("actAbout", QStringLiteral("О программе"), QStringLiteral("О программе"));
    // The about box lives on the stack: it is shown modally and destroyed when exec returns.
    BindCommand(actAbout, [this] { TAboutBox(this).exec(); });
    actChangeUser = makeAction("actChangeUser", QStringLiteral("Сменить пользователя"),
                               QStringLiteral("Закрыть окна и войти под другой учетной записью"));
    BindCommand(actChangeUser, [this] { actChangeUserExecute(); });
    actExit = makeAction("actExit", QStringLiteral("Выход"), QStringLiteral("Завершить работу программы"));
    BindCommand(actExit, [this] { close(); });

    // The window-arrangement commands are enabled only while at least one child window is open.
    const auto hasWindows = [this] { return !m_mdi->subWindowList().isEmpty(); };
    actCascade =
        makeAction("actCascade", QStringLiteral("Каскадом"), QStringLiteral("Расположить окна каскадом"));
    BindCommand(
        actCascade, [this] { m_mdi->cascadeSubWindows(); }, hasWindows);
    actTile = makeAction("actTile", QStringLiteral("Мозаикой"), QStringLiteral("Расположить окна мозаикой"));
    BindCommand(
        actTile, [this] { m_mdi->tileSubWindows(); }, hasWindows);
    actCloseAll =
        makeAction("actCloseAll", QStringLiteral("Закрыть все"), QStringLiteral("Закрыть все окна"));
    BindCommand(
        actCloseAll, [this] { CloseChildWindows(); }, hasWindows);
}

void TMainForm::actChangeUserExecute() {
    // The windows close first, each asking about its unsaved changes; "Отмена" keeps the session.
    if (!CloseChildWindows())
        return;
    // The flag marks this close as a user change. It is cleared when the close is refused, so a
    // later plain exit is not taken for one.
    m_changeUser = true;
    if (!close())
        m_changeUser = false;
}

void TMainForm::FillWindowsMenu() {
    // The menu is rebuilt each time it is about to show, so it lists exactly the windows open at
    // that moment.
    m_windowsMenu->clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* w : windows) {
        // The inner widget's title is used when there is one, since that is the register's own
        // caption.
        const QString caption = w->widget() ? w->widget()->windowTitle() : w->windowTitle();
        // Entries get numbered mnemonics: the first window is &1, the second &2, and so on.
        QAction* a = m_windowsMenu->addAction(Format(QStringLiteral("&%d %s"), {++number, caption}));
        a->setCheckable(true);
        a->setChecked(w == active);
        connect(a, &QAction::triggered, this, [this, w] {
            // The window may have closed since the menu was filled, so only a window still listed
            // is restored and activated.
            if (m_mdi->subWindowList().contains(w)) {
                if (w->isMinimized())
                    w->showNormal();
                m_mdi->setActiveSubWindow(w);
            }
        });
    }
    if (!windows.isEmpty())
        m_windowsMenu->addSeparator();
    m_windowsMenu->addAction(actCascade);
    m_windowsMenu->addAction(actTile);
    m_windowsMenu->addSeparator();
    m_windowsMenu->addAction(actCloseAll);
}

void TMainForm::addRegisterCommands(QMenu* menu, TRegisterMenu which) {
    for (const TRegisterEntry& c : RegisterTable()) {
        // at() is used instead of [], so an id without an action throws rather than inserting an
        // empty entry.
        if (c.menu == which)
            menu->addAction(m_registerActions.at(int(c.id)));
    }
}

void TMainForm::createMenus() {
    QMenuBar* bar = menuBar();
    // The title starts as a placeholder and becomes the current organization's name in setCurrOrg.
    m_orgMenu = bar->addMenu(NoOrgCaption);
    m_orgMenu->setObjectName(QStringLiteral("mnuOrg"));
    m_orgMenu->addAction(actEditOrg);
    addRegisterCommands(m_orgMenu, TRegisterMenu::Organization);
    m_orgMenu->addSeparator();
    m_orgMenu->addAction(actGetOrg);
    m_orgMenu->addSeparator();
    m_orgMenu->addAction(actChangeUser);
    m_orgMenu->addAction(actExit);
    bar->addSeparator();

    QMenu* stock = bar->addMenu(QStringLiteral("Жилфонд"));
    stock->setObjectName(QStringLiteral("mnuBuild"));
    addRegisterCommands(stock, TRegisterMenu::Stock);
    stock->addSeparator();
    addRegisterCommands(stock, TRegisterMenu::StockEnd);
    bar->addSeparator();

    QMenu* extra = bar->addMenu(QStringLiteral("Дополнительно"));
    extra->setObjectName(QStringLiteral("mnuExtra"));
    addRegisterCommands(extra, TRegisterMenu::Extra);
    bar->addSeparator();

    m_adminMenu = bar->addMenu(QStringLiteral("Админ"));
    m_adminMenu->setObjectName(QStringLiteral("mnuAdmin"));
    bar->addSeparator();

    QMenu* tools = bar->addMenu(QStringLiteral("Инструменты"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    addRegisterCommands(tools, TRegisterMenu::Tools);
    bar->addSeparator();

    m_windowsMenu = bar->addMenu(QStringLiteral("Окна"));
    m_windowsMenu->setObjectName(QStringLiteral("mnuWindows"));
    connect(m_windowsMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowsMenu);
    // The menu is filled once now, so the arrangement commands are in it before it is first
    // opened.
    FillWindowsMenu();
    bar->addSeparator();

    QMenu* help = bar->addMenu(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actAbout);
}

void TMainForm::createMonitor() {
    m_monitorDock = new QDockWidget(QStringLiteral("SQL-монитор"), this);
    m_monitorDock->setObjectName(QStringLiteral("dockSQLMonitor"));
    addDockWidget(Qt::BottomDockWidgetArea, m_monitorDock);
    // The dock starts hidden; administrators show it through its toggle action in the admin menu,
    // and that action tracks the dock's visibility.
    m_monitorDock->hide();

    QAction* toggle = m_monitorDock->toggleViewAction();
    toggle->setText(QStringLiteral("SQL-монитор"));
    toggle->setObjectName(QStringLiteral("actSQLMonitor"));
    m_adminMenu->addAction(toggle);

    // Without a current data module the dock stays empty.
    if (TDM* dm = TDM::current())
        m_monitorDock->setWidget(new TSqlMonitorView(dm->monitor(), m_monitorDock));
}

void TMainForm::createStatusBar() {
    // The label starts with a space, the same text ShowHintText shows for an empty hint.
    m_hint = new QLabel(QStringLiteral(" "), this);
    m_hint->setObjectName(QStringLiteral("lbHint"));
    m_hint->setMinimumWidth(300);
    m_hint->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_hint, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setFixedWidth(201);
    m_progress->setTextVisible(false);
    QFont bold = m_progress->font();
    bold.setBold(true);
    m_progress->setFont(bold);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    statusBar()->addPermanentWidget(m_progress);
}

// Status tips from any action or widget arrive here. They go to the hint label instead of the
// status bar's own message and are marked as handled.
bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowHintText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::ShowHintText(const QString& hint) {
    const QString text = hint.isEmpty() ? QStringLiteral(" ") : hint;
    m_hint->setToolTip(text);
    // Long hints are cut with an ellipsis to the label's width, at least 300 pixels, while the
    // tooltip keeps the full text.
    m_hint->setText(m_hint->fontMetrics().elidedText(text, Qt::ElideRight, std::max(m_hint->width(), 300)));
}

// --- Register windows ------------------------------------------------------------------------------

QAction* TMainForm::registerAction(int tag) const {
    // Returns nullptr for a tag that has no command, without adding an entry.
    const auto it = m_registerActions.find(tag);
    return it == m_registerActions.end() ? nullptr : it->second;
}

QWidget* TMainForm::FindFormByClass(const QMetaObject* cls, const QString& name) const {
    // Topmost window first.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = (*it)->widget();
        // Only the exact class matches, not subclasses; an empty name matches any object name.
        if (w && w->metaObject() == cls && (name.isEmpty() || w->objectName() == name))
            return w;
    }
    return nullptr;
}

QWidget* TMainForm::ShowChildForm(const QMetaObject* cls) {
    // An open window of the class is brought forward instead of opening a second one.
    if (QWidget* open = FindFormByClass(cls)) {
        auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (sub) {
            if (sub->isMinimized()) // back to the state it had before
                sub->setWindowState(Qt::WindowStates(sub->property(StateBeforeMinimized).toInt()));
            m_mdi->setActiveSubWindow(sub);
        }
        return open;
    }
    for (const auto& [tag, child] : childClasses()) {
        if (child.cls != cls)
            continue;
        // The wait cursor shows while the factory builds the form. RestoreCursor puts the cursor
        // back when this iteration's scope ends, even if the factory throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct RestoreCursor {
            ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        TMDIChildForm* form = child.factory();
        QMdiSubWindow* sub = m_mdi->addSubWindow(form);
        // The subwindow and its form are deleted on close, and the resulting destroyed signal
        // refreshes the check marks.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Remember the state a window had when it was minimized, to restore it later.
        connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                [sub](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only the change into the minimized state is recorded. For example, a
                    // maximized window records WindowMaximized and is maximized again when its
                    // command is used.
                    if (now.testFlag(Qt::WindowMinimized) && !before.testFlag(Qt::WindowMinimized))
                        sub->setProperty(StateBeforeMinimized, int(before));
                });
        // The commands' check marks follow the open windows, also when one closes.
        connect(sub, &QObject::destroyed, this, &TMainForm::UpdateViewChecks, Qt::QueuedConnection);
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
        UpdateViewChecks();
        return form;
    }
    return nullptr;
}

void TMainForm::ViewChildForm(QAction* action) {
    // The marks are refreshed now as well as after the queued triggered signal, because the
    // action's own toggle may have left a wrong mark.
    OpenRegister(action->data().toInt());
    UpdateViewChecks();
}

QWidget* TMainForm::OpenRegister(int tag, bool* wasOpen) {
    if (wasOpen)
        *wasOpen = false;
    // Tag 0 is the organization card, which is edited in a dialog rather than opened as a window,
    // so there is no window to return.
    if (tag == 0) {
        actEditOrgExecute();
        return nullptr;
    }
    const auto it = childClasses().find(tag);
    if (it == childClasses().end())
        return nullptr;
    // wasOpen must be computed before ShowChildForm runs, because afterwards the window would
    // always be found.
    if (wasOpen)
        *wasOpen = FindFormByClass(it->second.cls) != nullptr;
    return ShowChildForm(it->second.cls);
}

void TMainForm::UpdateViewChecks() {
    for (const auto& [tag, action] : m_registerActions) {
        const auto it = childClasses().find(tag);
        // A tag with no registered class is shown unchecked.
        action->setChecked(it != childClasses().end() && FindFormByClass(it->second.cls));
    }
}

// --- Current organization --------------------------------------------------------------------------

void TMainForm::setCurrOrg(const TOrgRec& org) {
    // Choosing the same INN again changes nothing, not even the stored record; updateCurrOrgData
    // handles fresh data for the same organization.
    if (org.AOrgINN == FCurrOrg.AOrgINN)
        return;
    FCurrOrg = org;
    m_orgMenu->setTitle(org.AOrgName);
    // Re-evaluation lets commands whose enablers depend on the current organization follow the new
    // one.
    CommandRules::instance().evaluate();
}

void TMainForm::updateCurrOrgData(const TOrgRec& org) {
    // Replaces the record only: the menu title and command rules are left as they are.
    FCurrOrg = org;
}

bool TMainForm::LoadOrg(const QString& inn) {
    if (inn.isEmpty()) {
        // Both checks fail before any query is sent.
        MsgError(QStringLiteral("Для учетной записи не указан ИНН организации"));
        return false;
    }
    if (!IsOrgInnText(inn)) {
        MsgErrorFmt(QStringLiteral("Неверный ИНН организации: \"%s\""), {inn});
        return false;
    }
    // The session read the user's own card with its first statement: the main window that opens
    // after the sign-in needs no round trip of its own for it.
    std::optional<TOrgRec> org = TakeSignInOrgCard(inn);
    // When no sign-in card was kept for this INN, the same columns are read with a separate query.
    // No row means the organization was not found, and nothing changes.
    if (!org) {
        const QString sql = QStringLiteral("SELECT ") + OrgCardColumnsSQL() + QStringLiteral("\r\nFROM ") +
                            OrgCardTablesSQL() + QStringLiteral("\r\nWHERE org_inn = ") + StrToSQL(inn);
        QSqlQuery q = TDM::current()->query(sql);
        if (!q.next())
            return false;
        org = OrgRecFromRecord(q.record());
    }
    // The given INN is written into the record, whichever way the record was read.
    org->AOrgINN = inn;
    setCurrOrg(*org);
    return true;
}

void TMainForm::actEditOrgExecute() {
    TOrgRec org = FCurrOrg;
    // Edits a copy, so a cancelled dialog leaves FCurrOrg untouched.
    if (EditOrg(org, amEdt))
        updateCurrOrgData(org);
}

void TMainForm::actGetOrgExecute() {
    TOrgRec org;
    if (!SelectOrg(org) || org.AOrgINN == FCurrOrg.AOrgINN)
        return;
    // Every open window works for the current organization: they close first, each asking about
    // its unsaved changes; "Отмена" (or a failed save) keeps the organization.
    if (!CloseChildWindows())
        return;
    // The current building belongs to the old organization and is reset before the switch.
    FCurrBuild = TBuildRec();
    setCurrOrg(org);
}

bool TMainForm::CloseChildWindows() {
    // Each window asks about its own unsaved changes as it closes, in front so the user sees which;
    // the first that stays open ends the round.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    for (QMdiSubWindow* w : windows) {
        m_mdi->setActiveSubWindow(w);
        // close() returns false when a window refuses, for example when the user keeps unsaved
        // changes; the windows before it are already closed by then.
        if (!w->close())
            return false;
    }
    return true;
}

// --- Progress --------------------------------------------------------------------------------------

void TMainForm::ProgressStart(int maximum) {
    m_progress->setMaximum(maximum);
    // Resets to the minimum; a maximum of 0 with a minimum of 0 makes the bar show a busy
    // indicator.
    m_progress->setValue(m_progress->minimum());
}

void TMainForm::ProgressStep(int amount) {
    // Steps stop at the maximum and overshoot is capped; for example, 90 of 100 plus 25 gives 100.
    if (m_progress->value() < m_progress->maximum()) {
        m_progress->setValue(std::min(m_progress->value() + amount, m_progress->maximum()));
        // repaint, unlike update, paints immediately instead of waiting for the event loop.
        m_progress->repaint();
    }
}

void TMainForm::ProgressSet(int value) {
    // Values outside the range are ignored, not clamped.
    if (value >= m_progress->minimum() && value <= m_progress->maximum())
        m_progress->setValue(value);
}

// --- Closing ---------------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
    // If any child window refuses to close, the main window stays open.
    if (!CloseChildWindows()) {
        event->ignore();
        return;
    }
    TDM* dm = TDM::current();
    if (dm && dm->isConnected()) {
        // Tell the portal the user left; the digest identifies the user and stays out of the monitor.
        const QString hash = PortalUserHash();
        // The digest is registered before the statement runs, so the monitor already knows to hide
        // it when the statement is recorded.
        dm->monitor().addSecret(hash);
        // The call runs through RunCommand, before the close is accepted.
        RunCommand([&hash] { ExecSQLFmt(QStringLiteral("call pr_Update_user_activity ('%s')"), {hash}); });
    }
    event->accept();
}
