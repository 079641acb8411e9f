#pragma once

#include "BuildRec.h"
#include "OrgRec.h"

#include <QMainWindow>
#include <functional>
#include <map>

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QNetworkAccessManager;
class QProgressBar;
class TMDIChildForm;
struct TRegisterSession;
enum class TRegisterMenu;

// The main window: an MDI frame holding the session's current organization, building and year,
// the register commands, the SQL monitor and the status bar with hint and progress.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The main window of the running program, if one exists.
    static TMainForm* instance();

    // Shows the window maximized (over most of the screen where nothing maximizes it).
    void ShowOnScreen();

    // --- Register windows ---
    using ChildFactory = std::function<TMDIChildForm*()>;
    // Makes the register command with this tag open windows of `cls` made by `factory`.
    static void RegisterChildForm(int tag, const QMetaObject* cls, ChildFactory factory);

    QWidget* FindFormByClass(const QMetaObject* cls, const QString& name = QString()) const;
    // Brings the open window of that class to the front, or creates it.
    QWidget* ShowChildForm(const QMetaObject* cls);
    void ViewChildForm(QAction* action);
    // Opens the register window of the command tag, or brings it to the front; the window, and in
    // *wasOpen whether it was open already. Tag 0 edits the organization's card (no window).
    QWidget* OpenRegister(int tag, bool* wasOpen = nullptr);
    void UpdateViewChecks();
    QAction* registerAction(int tag) const;

    // --- Session state shared by the register windows ---
    const TOrgRec& CurrOrg() const { return FCurrOrg; }
    void setCurrOrg(const TOrgRec& org);
    // The card of the current organization was edited: keep the values, not the caption.
    void updateCurrOrgData(const TOrgRec& org);
    bool LoadOrg(const QString& inn);
    int FCurrYear = 0;
    TBuildRec FCurrBuild;

    // --- Status bar progress ---
    void ProgressStart(int maximum);
    void ProgressStep(int amount);
    void ProgressSet(int value);
    QProgressBar* progressBar() const { return m_progress; }

    QNetworkAccessManager* httpClient() const { return m_http; }
    // Whether the window closed for "Сменить пользователя": the program then signs in anew.
    bool ChangeUserRequested() const { return m_changeUser; }
    QMdiArea* mdiArea() const { return m_mdi; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createActions();
    void createMenus();
    // Adds the commands of the registers of that menu, in the table's order.
    void addRegisterCommands(QMenu* menu, TRegisterMenu which);
    void createMonitor();
    void createStatusBar();
    QAction* makeAction(const char* name, const QString& caption, const QString& hint);
    void ShowHintText(const QString& hint);
    void actEditOrgExecute();
    void actGetOrgExecute();
    void actChangeUserExecute();
    // The "Окна" menu: the open windows (the front one checked), then arranging and closing them.
    void FillWindowsMenu();
    // Closes the child windows one by one, each asking about its unsaved changes; false when one
    // stays open (the rest stay too).
    bool CloseChildWindows();

    TOrgRec FCurrOrg;
    QMdiArea* m_mdi = nullptr;
    QMenu* m_orgMenu = nullptr;
    QMenu* m_adminMenu = nullptr;
    QDockWidget* m_monitorDock = nullptr;
    QLabel* m_hint = nullptr;
    QProgressBar* m_progress = nullptr;
    QNetworkAccessManager* m_http = nullptr;
    std::map<int, QAction*> m_registerActions;
    QAction* actEditOrg = nullptr;
    QAction* actGetOrg = nullptr;
    QAction* actAbout = nullptr;
    QAction* actChangeUser = nullptr;
    QAction* actExit = nullptr;
    QAction* actCascade = nullptr;
    QAction* actTile = nullptr;
    QAction* actCloseAll = nullptr;
    QMenu* m_windowsMenu = nullptr;
    bool m_changeUser = false;
};
