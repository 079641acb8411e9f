/*
 * Drives TMainForm against the demo database, signed in as the demo user, with the administrator
 * flag and organization varied per test. openMainForm sets the flag and the INN before building
 * the window, then evaluates the command rules. MessageSeam is reset before each test; it holds
 * answers given in advance to questions and records each message shown. The tests cover the
 * organization menu, which commands are enabled, opening each register window once, and the
 * unsaved-tariff question on switching organization, closing or changing user. They also cover the
 * windows menu, the statement monitor, the progress bar and the record of the user's leave.
 * Statement counts come from the data module's monitor, whose section count grows with each
 * statement sent.
 */
#include "CommandRules.h"
#include "DataMod.h"
#include "Format.h"
#include "Import.h"
#include "MDIChild.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "MsgDlgTypes.h"
#include "PickOrg.h"
#include "QtTranslations.h"
#include "RateRec.h"
#include "RegisterHarness.h"
#include "RegisterTable.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "SignInOrgCard.h"
#include "TestDb.h"
#include "VSTree.h"
#include "dBuild.h"
#include "dBuildDocs.h"
#include "dBuildRates.h"
#include "dBulletins.h"
#include "dDemands.h"
#include "dFlatCounters.h"
#include "dOrgDocs.h"
#include "dOrgPhotos.h"
#include "dReadiness.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A stand-in register window for the window handling of the main window.
class TTestRegisterForm : public TMDIChildForm {
    Q_OBJECT
public:
    using TMDIChildForm::TMDIChildForm;
};

namespace {

// The register commands, from the table of registers.
QStringList RegisterActionNames() {
    // Returns one name for each entry of the register table, in table order. The tests check these
    // commands' enabled and checked states.
    QStringList names;
    for (const TRegisterEntry& e : RegisterTable())
        names << QLatin1String(e.command);
    return names;
}

QAction* action(TMainForm& form, const QString& name) {
    // A missing action aborts the whole run with qFatal, naming it, instead of failing later on a
    // null pointer.
    auto* a = form.findChild<QAction*>(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a;
}

QMenu* menu(TMainForm& form, const char* name) {
    // Menus are looked up below the menu bar by object name; the result is null when there is
    // none.
    return form.menuBar()->findChild<QMenu*>(QLatin1String(name));
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QTemporaryDir settingsDir;
    // The user's organization and the administrator's, which initTestCase checks are different.
    QString userInn, userOrgName, otherInn, otherOrgName;

    // A building of the user's organization whose only tariff is 1.5 for facility 3.
    QString BuildingWithTariff() {
        // Takes the smallest HOUSEGUID of the user's organization and replaces its tariffs with a
        // single row. Each test therefore starts from 1.5, whatever an earlier test saved there.
        const QString guid = db->value(Format("SELECT MIN(HOUSEGUID) FROM Buildings WHERE org_UO_inn = %s",
                                              {StrToSQL(userInn)}))
                                 .toString();
        db->exec(Format("DELETE FROM Rates WHERE HOUSEGUID = %s", {StrToSQL(guid)}));
        db->exec(Format("INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES (%s, %s, 3, 1.5)",
                        {StrToSQL(userInn), StrToSQL(guid)}));
        return guid;
    }
    // Opens the tariffs window of the main window on the building and types the tariff of facility 3,
    // which the window then holds unsaved; null when it could not.
    TdBuildRatesForm* TypeTariff(TMainForm& form, const QString& guid, const QString& text) {
        // The tariffs window opens on the main window's building, so that building is set first.
        form.FCurrBuild = LoadBuilding(guid);
        action(form, "actViewBuildRates")->trigger();
        auto* rates =
            qobject_cast<TdBuildRatesForm*>(form.FindFormByClass(&TdBuildRatesForm::staticMetaObject));
        if (!rates)
            return nullptr;
        // The row of facility 3 is found by its record, and the value is typed into its column 2.
        TreeNode* f3 =
            FindNode<TRateRec>(rates->VST1()->Model(), [](const TRateRec& r) { return r.AFacID == 3; });
        // The keys go to the window the user works in.
        QApplication::setActiveWindow(&form);
        // The window is returned only if the row was found, the typing took, and the window
        // reports unsaved changes; otherwise the caller's check fails.
        return f3 && TypeIntoCell(rates->VST1(), f3, 2, text) && rates->UnSaved() ? rates : nullptr;
    }

    std::unique_ptr<TMainForm> openMainForm(bool admin, const QString& inn) {
        // The main window reads these flags and the INN while it is built, so they are set first.
        // Evaluating the rules afterwards settles which commands are enabled.
        AppPrm.AIsAdmin = admin;
        AppPrm.AOrgINN = inn;
        auto form = std::make_unique<TMainForm>();
        CommandRules::instance().evaluate();
        return form;
    }

private slots:
    void initTestCase() {
        // The windows' settings go to a temporary folder for the whole run.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        userInn = db->value("SELECT org_inn FROM Users WHERE user_login = 'user'").toString();
        userOrgName =
            GetSQLStrFmt("SELECT org_name FROM Organizations WHERE org_inn = %s", {StrToSQL(userInn)});
        otherInn = db->value("SELECT org_inn FROM Users WHERE user_login = 'admin'").toString();
        otherOrgName =
            GetSQLStrFmt("SELECT org_name FROM Organizations WHERE org_inn = %s", {StrToSQL(otherInn)});
        // The later tests need two distinct organizations, a name for the user's, and an
        // administrator's INN with a leading zero.
        QVERIFY(userInn != otherInn && !userOrgName.isEmpty() && otherInn.startsWith(u'0'));
        ConPrm.AUserLog = QStringLiteral("user");
        ConPrm.AUserPwd = QStringLiteral("user");
    }
    void cleanupTestCase() { db.reset(); }
    void init() { MessageSeam::reset(); }

    void ordinaryUserWithOrganization() {
        auto form = openMainForm(false, userInn);
        QCOMPARE(form->windowTitle(), QStringLiteral("Domarix"));
        QCOMPARE(menu(*form, "mnuOrg")->title(), userOrgName);
        QCOMPARE(form->CurrOrg().AOrgINN, userInn);
        // An ordinary user sees neither the administrator menu nor the organization picker, yet
        // every register command is enabled, and no message may appear on start.
        QVERIFY(!menu(*form, "mnuAdmin")->menuAction()->isVisible());
        QVERIFY(!action(*form, "actGetOrg")->isVisible());
        for (const QString& name : RegisterActionNames())
            QVERIFY2(action(*form, name)->isEnabled(), qPrintable(name));
        QVERIFY(action(*form, "actEditOrg")->isEnabled());
        QVERIFY(action(*form, "actAbout")->isEnabled());
        QVERIFY(MessageSeam::history().isEmpty());
    }

    // An INN that begins with 0 is loaded as text, so the leading zero survives.
    void administratorWithLeadingZeroInn() {
        auto form = openMainForm(true, otherInn);
        QCOMPARE(menu(*form, "mnuOrg")->title(), otherOrgName);
        QVERIFY(menu(*form, "mnuAdmin")->menuAction()->isVisible());
        QVERIFY(action(*form, "actGetOrg")->isVisible());
    }

    // The card the session read with the user's id is shown without a statement of its own; a
    // card kept for another organization is not.
    void mainWindowTakesTheSessionsCard() {
        TOrgRec card;
        card.AOrgINN = userInn;
        card.AOrgName = QStringLiteral("Карточка сеанса");
        KeepSignInOrgCard(card);
        // The section count before and after building the window shows whether it queried its
        // organization. It stays unchanged when the kept card matches the INN. It grows by one
        // when the card belongs to another organization, and the menu then shows the name from the
        // database.
        int statements = db->dm().monitor().sectionCount();
        auto form = openMainForm(false, userInn);
        QCOMPARE(db->dm().monitor().sectionCount(), statements);
        QCOMPARE(menu(*form, "mnuOrg")->title(), card.AOrgName);
        form.reset();

        card.AOrgINN = otherInn;
        KeepSignInOrgCard(card);
        statements = db->dm().monitor().sectionCount();
        form = openMainForm(false, userInn);
        QCOMPARE(db->dm().monitor().sectionCount(), statements + 1);
        QCOMPARE(menu(*form, "mnuOrg")->title(), userOrgName);
    }

    void noOrganization_data() {
        QTest::addColumn<QString>("inn");
        QTest::addColumn<bool>("queried");
        // An empty INN and one with characters other than digits are refused without a statement,
        // with one message that is answered Ok in advance. A well-formed but unknown INN is
        // queried and shows nothing.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not digits") << "1' OR '1'='1" << false;
        QTest::newRow("unknown") << "7700000000" << true;
    }
    void noOrganization() {
        QFETCH(QString, inn);
        QFETCH(bool, queried);
        const int statements = db->dm().monitor().sectionCount();
        if (!queried)
            MessageSeam::setNextAnswer(mrOk);
        auto form = openMainForm(false, inn);
        QCOMPARE(db->dm().monitor().sectionCount() > statements, queried);
        QCOMPARE(MessageSeam::history().size(), queried ? 0 : 1);
        QCOMPARE(menu(*form, "mnuOrg")->title(), QStringLiteral("Организация не выбрана"));
        QVERIFY(!action(*form, "actEditOrg")->isEnabled());
        // Without an organization, only the photo, import and meter reading commands stay enabled.
        for (const QString& name : RegisterActionNames()) {
            const bool atStart =
                name == "actViewOrgPhotos" || name == "actViewImport" || name == "actViewFlatCounters";
            QVERIFY2(action(*form, name)->isEnabled() == atStart, qPrintable(name));
        }
    }

    void currentOrganizationRules() {
        auto form = openMainForm(true, userInn);
        TOrgRec same = form->CurrOrg();
        same.AOrgName = QStringLiteral("Другое имя");
        form->setCurrOrg(same); // the same INN: nothing changes
        QCOMPARE(form->CurrOrg().AOrgName, userOrgName);
        QCOMPARE(menu(*form, "mnuOrg")->title(), userOrgName);

        form->updateCurrOrgData(same); // the card was edited: values kept, caption not
        QCOMPARE(form->CurrOrg().AOrgName, QStringLiteral("Другое имя"));
        QCOMPARE(menu(*form, "mnuOrg")->title(), userOrgName);

        // LoadOrg with another INN replaces both the organization and the menu caption.
        QVERIFY(form->LoadOrg(otherInn));
        QCOMPARE(menu(*form, "mnuOrg")->title(), otherOrgName);
        QCOMPARE(form->CurrOrg().AOrgINN, otherInn);
    }

    void registerWindowOpensOnce() {
        // The factory makes the Purchases command open this bare window, so the window handling is
        // tested apart from any real register.
        TMainForm::RegisterChildForm(int(TRegisterId::Purchases), &TTestRegisterForm::staticMetaObject,
                                     [] { return new TTestRegisterForm; });
        auto form = openMainForm(false, userInn);
        form->show();
        QAction* open = action(*form, "actViewPurRes");
        open->trigger();
        QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow* sub = form->mdiArea()->subWindowList().first();
        QVERIFY(qobject_cast<TTestRegisterForm*>(sub->widget()));
        // A register window opens maximized. The check state of its command is set later, so that
        // check waits.
        QVERIFY(sub->isMaximized());
        QTRY_VERIFY(open->isChecked());
        QVERIFY(!action(*form, "actViewBuild")->isChecked());

        sub->showMinimized();
        // Triggering the command again restores the existing window rather than opening a second
        // one; a minimized window that was maximized comes back maximized.
        open->trigger();
        QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
        QVERIFY(!sub->isMinimized());
        QVERIFY(sub->isMaximized());
        sub->showNormal(); // a window the user made smaller comes back smaller
        sub->showMinimized();
        open->trigger();
        QVERIFY(!sub->isMinimized() && !sub->isMaximized());
        QCOMPARE(form->FindFormByClass(&TTestRegisterForm::staticMetaObject), sub->widget());

        // A command whose window is not built yet opens nothing.
        action(*form, "actViewDemands")->trigger();
        QCOMPARE(form->mdiArea()->subWindowList().size(), 1);

        // The subwindow disappears only after deferred deletion, so the count is awaited before
        // the lookup.
        sub->close();
        QTRY_COMPARE(form->mdiArea()->subWindowList().size(), 0);
        QVERIFY(!form->FindFormByClass(&TTestRegisterForm::staticMetaObject));
    }

    // "Паспорта домов" opens the passport on the main window's building; a building chosen there
    // becomes the main window's building.
    void passportFollowsTheCurrentBuilding() {
        // RegisterWindows provides the real register windows for this test.
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->show();
        // Takes the first two buildings of the user's organization in address order.
        QSqlQuery q = db->dm().query(Format(
            QStringLiteral("SELECT HOUSEGUID, AOGUID, addr_town, addr_street, addr_build FROM Buildings "
                           "WHERE org_UO_inn = %s ORDER BY addr_ord LIMIT 2"),
            {StrToSQL(userInn)}));
        TBuildRec builds[2];
        for (TBuildRec& b : builds) {
            QVERIFY(q.next());
            b.AHOUSEGUID = q.value(0).toString();
            b.AAOGUID = q.value(1).toString();
            b.AAddrTown = q.value(2).toString();
            b.AAddrStrNm = q.value(3).toString();
            b.AAddrBuild = q.value(4).toString();
        }
        form->FCurrBuild = builds[0];
        action(*form, "actViewBuild")->trigger();
        auto* passport = qobject_cast<TdBuildForm*>(form->FindFormByClass(&TdBuildForm::staticMetaObject));
        QVERIFY(passport);
        QCOMPARE(passport->CurrBuild().AHOUSEGUID, builds[0].AHOUSEGUID);
        // Choosing a building in the passport writes it back into the main window.
        passport->SetCurrBuild(builds[1]);
        QCOMPARE(form->FCurrBuild.AHOUSEGUID, builds[1].AHOUSEGUID);
    }

    // The administrator switches organization while a tariffs window of the first one holds a typed
    // tariff: the window asks first. "Отмена" keeps the organization and the window; "Нет" closes
    // it and switches; "Да" saves under the first organization, then switches. Nothing is ever
    // written under the organization picked, and its windows open without the old building.
    void organizationSwitchWithOpenWindows_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("stored");
        // The stored tariff is compared as the text the query returns, with four decimals.
        QTest::newRow("cancel") << int(mrCancel) << false << "1.5000";
        QTest::newRow("no") << int(mrNo) << true << "1.5000";
        QTest::newRow("yes") << int(mrYes) << true << "7.0000";
    }
    void organizationSwitchWithOpenWindows() {
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(QString, stored);
        const QLocale saved;
        // Tariffs are typed with a decimal comma, so the default locale is Russian for the test.
        // The guard restores it on every return, including an early one from a failed check.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        RegisterWindows();
        const QString guid = BuildingWithTariff();
        QVERIFY(!guid.isEmpty());
        // Returns the tariff of facility 3 for the building under the given organization, or
        // "none" when there is no such row.
        const auto tariff = [&](const QString& inn) {
            return GetSQLStrFmt("SELECT COALESCE(MAX(R1), 'none') FROM Rates WHERE org_UO_inn = %s AND "
                                "HOUSEGUID = %s AND facility_id = 3",
                                {StrToSQL(inn), StrToSQL(guid)});
        };

        // The administrator starts on the user's organization, so the picker has another one to
        // switch to.
        auto form = openMainForm(true, userInn);
        form->show();
        TdBuildRatesForm* rates = TypeTariff(*form, guid, "7");
        QVERIFY(rates);

        // The organization picker is answered with the other INN in advance, and the
        // unsaved-changes question with the row's answer.
        PickOrgWhenAsked(otherInn);
        MessageSeam::setNextAnswer(answer);
        action(*form, "actGetOrg")->trigger();
        // No answers left shows that the question took the prepared answer.
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QVERIFY(MessageSeam::history().last().text.startsWith("Сохранить изменения"));
        // The question names the window that asks, not only the building.
        QVERIFY(MessageSeam::history().last().text.endsWith("\r\nОкно: " + rates->windowTitle()));
        QCOMPARE(form->CurrOrg().AOrgINN, switched ? otherInn : userInn);
        // After a switch the windows close and the building is cleared, so the new organization's
        // windows do not open on the old one.
        if (switched) {
            QTRY_COMPARE(form->mdiArea()->subWindowList().size(), 0);
            QVERIFY(form->FCurrBuild.AHOUSEGUID.isEmpty());
        } else {
            QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
            QVERIFY(rates->UnSaved());
        }
        QCOMPARE(tariff(userInn), stored);
        QCOMPARE(tariff(otherInn), QStringLiteral("none"));
        // A window that stayed open still holds the typed tariff, so closing it asks again; No
        // discards the tariff, leaving the stored one unchanged.
        if (!switched)
            MessageSeam::setNextAnswer(mrNo);
        form->mdiArea()->closeAllSubWindows();
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // A window closed with a typed value asks about it, whichever way it is closed; "Закрыть" closes
    // the whole child window, frame included.
    void closingAWindowWithUnsavedChanges_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("stored");
        for (const char* way : {"actClose", "frame", "main window"}) {
            // Each way is tried with each answer. The stored value becomes 7.25, from the typed
            // "7,25" read in the Russian locale, only when the answer is Yes.
            QTest::addRow("%s, cancel", way) << way << int(mrCancel) << false << 1.5;
            QTest::addRow("%s, no", way) << way << int(mrNo) << true << 1.5;
            QTest::addRow("%s, yes", way) << way << int(mrYes) << true << 7.25;
        }
    }
    void closingAWindowWithUnsavedChanges() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(double, stored);
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        RegisterWindows();
        const QString guid = BuildingWithTariff();
        auto form = openMainForm(false, userInn);
        form->show();
        // A QPointer becomes null when the window is deleted, which shows that it closed.
        QPointer<TdBuildRatesForm> rates = TypeTariff(*form, guid, "7,25");
        QVERIFY(rates);

        MessageSeam::setNextAnswer(answer);
        // The three ways are the window's own close command, its frame, and the main window, whose
        // close returns false when the question is cancelled.
        if (way == "actClose")
            rates->actClose()->trigger();
        else if (way == "frame")
            form->mdiArea()->subWindowList().first()->close();
        else
            QCOMPARE(form->close(), closed);
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QVERIFY(MessageSeam::history().last().text.startsWith("Сохранить изменения"));
        QCOMPARE(db->value(Format("SELECT R1 FROM Rates WHERE HOUSEGUID = %s AND facility_id = 3",
                                  {StrToSQL(guid)}))
                     .toDouble(),
                 stored);
        // A closed window goes through deferred deletion, so both checks wait for it.
        if (closed) {
            QTRY_VERIFY(rates.isNull());
            QTRY_COMPARE(form->mdiArea()->subWindowList().size(), 0);
        } else {
            // A cancelled close keeps the window, its unsaved state and the main window. The
            // window is then closed with No, so nothing is saved.
            QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
            QVERIFY(rates && rates->UnSaved());
            QVERIFY(form->isVisible());
            MessageSeam::setNextAnswer(mrNo);
            form->mdiArea()->closeAllSubWindows();
        }
    }

    // "Окна" lists the open windows with the front one checked and brings the chosen one to the
    // front; every open register's command is checked, until its window closes.
    void windowsMenuListsAndSwitches() {
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->show();
        action(*form, "actViewDemands")->trigger();
        action(*form, "actViewBulletins")->trigger();
        QMenu* windows = menu(*form, "mnuWindows");
        QVERIFY(windows);
        // Emitting aboutToShow fills the menu without opening it. The window entries are those
        // whose text begins with the "&" of their number.
        emit windows->aboutToShow();
        QStringList listed;
        QString checked;
        for (QAction* a : windows->actions()) {
            if (a->text().startsWith(u'&')) {
                listed << a->text();
                if (a->isChecked())
                    checked = a->text();
            }
        }
        // Windows are numbered in the order they were opened, and the one opened last is in front
        // and checked.
        QCOMPARE(listed, (QStringList{"&1 Заявки с сайта", "&2 Объявления"}));
        QCOMPARE(checked, QStringLiteral("&2 Объявления"));
        QVERIFY(action(*form, "actViewDemands")->isChecked());
        QVERIFY(action(*form, "actViewBulletins")->isChecked());
        QVERIFY(!action(*form, "actViewFlatCounters")->isChecked());

        // Choosing the first entry brings the requests window to the front. The announcements
        // command stays checked because its window is still open.
        windows->actions().first()->trigger();
        QCOMPARE(form->mdiArea()->activeSubWindow()->widget()->windowTitle(),
                 QStringLiteral("Заявки с сайта"));
        QVERIFY(action(*form, "actViewBulletins")->isChecked());

        // The rules are evaluated again before actCloseAll is triggered; once the windows are
        // gone, their commands lose their checks.
        CommandRules::instance().evaluate();
        action(*form, "actCloseAll")->trigger();
        QTRY_COMPARE(form->mdiArea()->subWindowList().size(), 0);
        QTRY_VERIFY(!action(*form, "actViewDemands")->isChecked());
        QVERIFY(!action(*form, "actViewBulletins")->isChecked());
    }

    // "Сменить пользователя" closes the windows, asking about unsaved changes; "Отмена" keeps the
    // session as it was.
    void changeUserAsksAboutUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changed");
        QTest::newRow("cancel") << int(mrCancel) << false;
        QTest::newRow("no") << int(mrNo) << true;
    }
    void changeUserAsksAboutUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, changed);
        RegisterWindows();
        const QString guid = BuildingWithTariff();
        auto form = openMainForm(false, userInn);
        form->show();
        // The typed tariff makes the windows ask before they close.
        QVERIFY(TypeTariff(*form, guid, "9"));
        QVERIFY(menu(*form, "mnuOrg")->actions().contains(action(*form, "actChangeUser")));
        QVERIFY(menu(*form, "mnuOrg")->actions().contains(action(*form, "actExit")));

        MessageSeam::setNextAnswer(answer);
        action(*form, "actChangeUser")->trigger();
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QVERIFY(MessageSeam::history().last().text.startsWith("Сохранить изменения"));
        // Cancel leaves the session as it was: no change requested, the main window shown and the
        // window still open. No requests the change, hides the main window and closes its windows.
        QCOMPARE(form->ChangeUserRequested(), changed);
        QCOMPARE(form->isVisible(), !changed);
        QCOMPARE(form->mdiArea()->subWindowList().isEmpty(), changed);
        if (!changed) {
            MessageSeam::setNextAnswer(mrNo);
            form->mdiArea()->closeAllSubWindows();
        }
    }

    // Qt's own texts are Russian: a standard button says "Отмена".
    void qtTextsAreRussian() {
        // LoadQtTranslations must succeed for the standard buttons to carry Russian texts.
        QVERIFY(LoadQtTranslations(*qApp));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("Открыть"));
    }

    // Every command opens its window with the program's own account, for an ordinary user and for
    // an administrator, on a building of the organization: no statement is refused.
    void everyWindowOpensWithTheProgramsAccount_data() {
        QTest::addColumn<bool>("admin");
        QTest::newRow("user") << false;
        QTest::newRow("admin") << true;
    }
    void everyWindowOpensWithTheProgramsAccount() {
        QFETCH(bool, admin);
        // The administrator runs on the other organization, which must also have a building.
        const QString inn = admin ? otherInn : userInn;
        RegisterWindows();
        auto form = openMainForm(admin, inn);
        form->show();
        const QString guid =
            GetSQLStrFmt("SELECT MIN(HOUSEGUID) FROM Buildings WHERE org_UO_inn = %s", {StrToSQL(inn)});
        QVERIFY(!guid.isEmpty());
        form->FCurrBuild = LoadBuilding(guid);
        int open = 0;
        for (const QString& name : RegisterActionNames()) {
            QAction* a = action(*form, name);
            // The rules are evaluated before each command, so its enabled state reflects the
            // windows already open.
            CommandRules::instance().evaluate();
            QVERIFY2(a->isEnabled(), qPrintable(name));
            // An error is answered rather than shown, so that it fails the test at once.
            MessageSeam::setNextAnswers({mrOk, mrOk});
            a->trigger();
            // Any message shown as an error box, or of error kind, fails the test with the
            // command's name and text.
            for (const MessageSeam::Message& m : MessageSeam::history())
                QVERIFY2(m.style != MessageSeam::Style::ErrorBox && m.kind != mtError,
                         qPrintable(name + QStringLiteral(": ") + m.text));
            MessageSeam::reset();
            // Each command must add exactly one window, so none may fail to open or reuse another
            // command's window.
            QCOMPARE(form->mdiArea()->subWindowList().size(), ++open);
        }
        // Nothing was edited, so closing all windows asks nothing.
        form->mdiArea()->closeAllSubWindows();
        QCOMPARE(form->mdiArea()->subWindowList().size(), 0);
    }

    // The document and gallery commands open their registers, on the main window's year.
    void documentCommandsOpenTheirWindows() {
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->show();
        // Using the previous year rather than the current one shows that the window takes the main
        // window's year.
        form->FCurrYear = QDate::currentDate().year() - 1;
        action(*form, "actViewBuildDocs")->trigger();
        auto* buildDocs =
            qobject_cast<TdBuildDocsForm*>(form->FindFormByClass(&TdBuildDocsForm::staticMetaObject));
        QVERIFY(buildDocs);
        QCOMPARE(buildDocs->CurrYear(), form->FCurrYear);
        action(*form, "actViewOrgDocs")->trigger();
        auto* orgDocs = qobject_cast<TdOrgDocsForm*>(form->FindFormByClass(&TdOrgDocsForm::staticMetaObject));
        QVERIFY(orgDocs);
        // The first document group in the organization documents window has type 2.
        QCOMPARE(orgDocs->VST2()->Model()->GetFirst()->Rec<TDocGroupRec>().ADGrType, 2);
        // The two document commands must open separate windows.
        QVERIFY(orgDocs != static_cast<QWidget*>(buildDocs));
        action(*form, "actViewOrgPhotos")->trigger();
        auto* photos =
            qobject_cast<TdOrgPhotosForm*>(form->FindFormByClass(&TdOrgPhotosForm::staticMetaObject));
        QVERIFY(photos);
        QVERIFY(photos->CurrAlbRec());
    }

    // The commands of the registers with editor dialogs open their windows.
    void recordRegistersOpenFromTheirCommands_data() {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("windowName");
        // Each row pairs a command with the object name of the window it must open.
        QTest::newRow("terminated contracts") << "actViewDelBuilds"
                                              << "dDelBuildsForm";
        QTest::newRow("fee reductions") << "actViewBuildRedFees"
                                        << "dBuildRedFeesForm";
        QTest::newRow("poor-quality findings") << "actViewBadWorks"
                                               << "dBadWorksForm";
        QTest::newRow("purchased resources") << "actViewPurRes"
                                             << "dPurResForm";
    }
    void recordRegistersOpenFromTheirCommands() {
        QFETCH(QString, actionName);
        QFETCH(QString, windowName);
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->show();
        action(*form, actionName)->trigger();
        QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(form->mdiArea()->subWindowList().first()->widget()->objectName(), windowName);
    }

    // The residents' channel commands open their windows for the current organization.
    void residentsCommandsOpenTheirWindows() {
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->show();
        CommandRules::instance().evaluate();
        QVERIFY(action(*form, "actViewDemands")->isEnabled());
        action(*form, "actViewDemands")->trigger();
        auto* demands = qobject_cast<TdDemandsForm*>(form->FindFormByClass(&TdDemandsForm::staticMetaObject));
        QVERIFY(demands);
        QCOMPARE(demands->windowTitle(), QStringLiteral("Заявки с сайта"));
        // The demo organization has unread requests, which every period lists.
        QVERIFY(demands->VST1()->Model()->RootNodeCount() > 0);

        action(*form, "actViewBulletins")->trigger();
        auto* bulletins =
            qobject_cast<TdBulletinsForm*>(form->FindFormByClass(&TdBulletinsForm::staticMetaObject));
        QVERIFY(bulletins);
        QCOMPARE(bulletins->windowTitle(), QStringLiteral("Объявления"));
        // The demo organization's announcements in force.
        QVERIFY(bulletins->VST1()->Model()->RootNodeCount() > 0);

        QVERIFY(action(*form, "actViewFlatCounters")->isEnabled());
        action(*form, "actViewFlatCounters")->trigger();
        auto* readings =
            qobject_cast<TdFlatCountersForm*>(form->FindFormByClass(&TdFlatCountersForm::staticMetaObject));
        QVERIFY(readings);
        QCOMPARE(readings->windowTitle(), QStringLiteral("Показания счетчиков"));
        // The readings grid has 15 columns.
        QCOMPARE(readings->VST1()->ColumnCount(), 15);
        // Each of the three commands opened a window of its own.
        QCOMPARE(form->mdiArea()->subWindowList().size(), 3);
    }

    void importCommandOpensTheImportWindow() {
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->show();
        action(*form, "actViewImport")->trigger();
        auto* import = qobject_cast<TImportForm*>(form->FindFormByClass(&TImportForm::staticMetaObject));
        QVERIFY(import);
        QCOMPARE(import->windowTitle(), QStringLiteral("Загрузка выполненных работ из Norvex"));
        // The import window works for the main window's organization.
        QCOMPARE(import->OrgINN(), userInn);
        // A second trigger reuses the open window.
        action(*form, "actViewImport")->trigger();
        QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    }

    // The panel shows every statement: what was sent while it was hidden when it is shown, what is
    // sent while it is visible within its batch interval.
    void monitorShowsEveryStatement() {
        auto form = openMainForm(true, userInn);
        form->show();
        auto* log = form->findChild<QPlainTextEdit*>(QStringLiteral("memSQL"));
        QVERIFY(log && log->isReadOnly() && log->lineWrapMode() == QPlainTextEdit::NoWrap);
        auto* dock = form->findChild<QDockWidget*>(QStringLiteral("dockSQLMonitor"));
        QVERIFY(!dock->isVisible());
        // Each call sends one statement and returns what the log should end with: the statement
        // under the Exec heading, then under the heading of the next section. That section is
        // numbered one above the count taken before the call; with 41 sections before, it reads
        // "--Section 42--".
        const auto statement = [this](int section) {
            ExecSQLScript("UPDATE Users SET last_user_activity = NULL WHERE user_id = 0");
            return QStringLiteral(
                       "--Exec--\n\nUPDATE Users SET last_user_activity = NULL WHERE user_id = 0\n\n"
                       "--Section %1--\n\nUPDATE Users SET last_user_activity = NULL WHERE user_id = 0\n")
                .arg(section + 1);
        };
        QString expected = statement(db->dm().monitor().sectionCount());
        // Showing the dock fills the log at once with what was sent while it was hidden.
        action(*form, "actSQLMonitor")->trigger();
        QVERIFY(dock->isVisible());
        QVERIFY2(log->toPlainText().endsWith(expected), qPrintable(log->toPlainText().right(300)));
        // The log also holds what was sent before the window opened (the organization query).
        QVERIFY(log->toPlainText().contains(QStringLiteral("FROM Organizations OG")));

        expected = statement(db->dm().monitor().sectionCount());
        // While the dock is visible, new statements arrive with the next batch, so the check waits
        // for them.
        QTRY_VERIFY2(log->toPlainText().endsWith(expected), qPrintable(log->toPlainText().right(300)));
        // Each statement appears twice in the log, so two statements give 4 occurrences; the
        // third, sent while the dock is hidden, brings the count to 6.
        QCOMPARE(log->toPlainText().count(QStringLiteral("WHERE user_id = 0")), 4);

        // Hiding the dock, sending a statement and showing it again must add the statement sent
        // while it was hidden.
        action(*form, "actSQLMonitor")->trigger();
        expected = statement(db->dm().monitor().sectionCount());
        action(*form, "actSQLMonitor")->trigger();
        QVERIFY2(log->toPlainText().endsWith(expected), qPrintable(log->toPlainText().right(300)));
        QCOMPARE(log->toPlainText().count(QStringLiteral("WHERE user_id = 0")), 6);
    }

    void progressBar() {
        auto form = openMainForm(false, userInn);
        QProgressBar* bar = form->progressBar();
        // The bar is 201 pixels wide.
        QCOMPARE(bar->width(), 201);
        // ProgressStart resets the value to 0 and sets the maximum. ProgressStep adds to the
        // value, and ProgressSet ignores values outside 0 to the maximum. After Start(10) and
        // Step(4) the value is 4, and Set(11) and Set(-1) leave it there.
        form->ProgressStart(10);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->maximum(), 10);
        form->ProgressStep(4);
        QCOMPARE(bar->value(), 4);
        form->ProgressSet(11); // above the maximum: unchanged
        QCOMPARE(bar->value(), 4);
        form->ProgressSet(-1);
        QCOMPARE(bar->value(), 4);
        form->ProgressSet(10);
        form->ProgressStep(3); // at the maximum: nothing
        QCOMPARE(bar->value(), 10);
        // A new start resets the value to 0 under the new maximum.
        form->ProgressStart(5);
        QCOMPARE(bar->value(), 0);
    }

    // "Готовность раскрытия" comes after the passports under "Жилфонд"; a double click on a cell
    // opens the register of its column at its building and year, which become the main window's; an
    // open register switches to another building's cell.
    void readinessOpensTheRegisterOfACell() {
        RegisterWindows();
        auto form = openMainForm(false, userInn);
        form->resize(1400, 900);
        form->show();
        // Passports come first in the housing stock menu, and readiness second.
        const QList<QAction*> stock = menu(*form, "mnuBuild")->actions();
        QCOMPARE(stock.at(0)->objectName(), QStringLiteral("actViewBuild"));
        QCOMPARE(stock.at(1)->objectName(), QStringLiteral("actViewReadiness"));
        action(*form, "actViewReadiness")->trigger();
        auto* readiness =
            qobject_cast<TdReadinessForm*>(form->FindFormByClass(&TdReadinessForm::staticMetaObject));
        QVERIFY(readiness);
        TreeModel* m = readiness->VST1()->Model();
        QVERIFY(m->RootNodeCount() > 3);
        // Column 0 holds the address, so the tariffs column sits one past its index in
        // TReadyColumn.
        const int tariffs = 1 + int(TReadyColumn::Tariffs);
        // The first row opens the tariffs window. The second row finds it already open and
        // switches it to another building, so the count stays at 2.
        for (int row : {2, 3}) {
            TreeNode* node = m->RootNode(row);
            const QString address = m->OnGetText(*node, 0);
            DoubleClickCell(readiness->VST1(), node, tariffs);
            auto* rates =
                qobject_cast<TdBuildRatesForm*>(form->FindFormByClass(&TdBuildRatesForm::staticMetaObject));
            QVERIFY(rates);
            QCOMPARE(BuildAddrText(form->FCurrBuild), address);
            QCOMPARE(BuildAddrText(rates->CurrBuild()), address);
            QCOMPARE(form->FCurrYear, readiness->CurrYear());
            QCOMPARE(form->mdiArea()->subWindowList().size(), 2);
            QCOMPARE(form->mdiArea()->activeSubWindow()->widget(), rates);
            // The readiness window is brought to the front again so the next double click reaches
            // it.
            form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(readiness->parentWidget()));
        }
        form->mdiArea()->closeAllSubWindows();
    }

    // The window opens maximized, over most of the screen, at every start.
    void mainWindowOpensMaximized() {
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        // The second start follows a close from a small normal geometry, and the window must still
        // open maximized.
        for (int start = 0; start < 2; ++start) {
            auto form = openMainForm(false, userInn);
            form->ShowOnScreen();
            QVERIFY(form->isMaximized());
            QVERIFY2(form->width() >= screen.width() * 0.8 && form->height() >= screen.height() * 0.8,
                     qPrintable(QStringLiteral("%1x%2").arg(form->width()).arg(form->height())));
            form->showNormal();
            form->setGeometry(40, 50, 500, 400);
            form->close();
        }
    }

    // Closing tells the portal the user left; the digest does not appear in the monitor.
    void closingRecordsTheLeave() {
        // The leave is cleared first, so the count shows that this close wrote it.
        QVERIFY(db->exec("UPDATE Users SET last_user_leave = NULL WHERE user_login = 'user'"));
        auto form = openMainForm(false, userInn);
        form->close();
        QCOMPARE(
            db->value("SELECT COUNT(*) FROM Users WHERE user_login = 'user' AND last_user_leave IS NOT NULL")
                .toInt(),
            1);
        const QString log = db->dm().monitor().text();
        // The call is logged with its argument masked.
        QVERIFY(log.contains(QStringLiteral("call pr_Update_user_activity ('***')")));
        QVERIFY(!log.contains(QStringLiteral("EE11CBB19052E40B07AAC0CA060C23EE"))); // MD5 of "useruser"
    }
};

QTEST_MAIN(TestMainForm)
#include "TestMainForm.moc"
