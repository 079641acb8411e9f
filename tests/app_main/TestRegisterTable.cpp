// The table of registers, the main window's menus and the readiness window agree: every register of
// the table has its one command in its menu at its place, every readiness column and organization
// row opens the register the table gives it, and neither the menus nor the readiness window hold a
// register the table lacks.
#include "CommandRules.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "ReadyMeasures.h"
#include "RegisterHarness.h"
#include "RegisterTable.h"
#include "SessionParams.h"
#include "TestDb.h"
#include "VSTree.h"
#include "dReadiness.h"

#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The object name of the menu a register command stands in.
QString MenuName(TRegisterMenu menu) {
    switch (menu) {
    case TRegisterMenu::Organization:
        return QStringLiteral("mnuOrg");
    case TRegisterMenu::Stock:
    case TRegisterMenu::StockEnd:
        return QStringLiteral("mnuBuild");
    case TRegisterMenu::Extra:
        return QStringLiteral("mnuExtra");
    case TRegisterMenu::Tools:
        return QStringLiteral("mnuTools");
    }
    return {};
}

// The commands of the menus that open no register: the organization's card and choice, the user's
// session, the SQL monitor and the about box.
const QStringList ShellCommands{"actEditOrg", "actGetOrg", "actChangeUser",
                                "actExit",    "actAbout",  "actSQLMonitor"};

// The register commands of a menu in order, with "|" for a separator between two of them.
QStringList Separated(const QStringList& items) {
    QStringList result;
    for (const QString& item : items) {
        if (item == QLatin1String("|") && (result.isEmpty() || result.last() == QLatin1String("|")))
            continue;
        result << item;
    }
    if (!result.isEmpty() && result.last() == QLatin1String("|"))
        result.removeLast();
    return result;
}

// The entries of the table that point to a readiness measure.
QList<const TRegisterEntry*> EntriesCounting(const TReadyMeasure& m) {
    QList<const TRegisterEntry*> entries;
    for (const TRegisterEntry& e : RegisterTable()) {
        if (e.ready == &m)
            entries << &e;
    }
    return entries;
}

const TRegisterEntry* EntryOf(TRegisterId id) {
    for (const TRegisterEntry& e : RegisterTable()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

} // namespace

class TestRegisterTable : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QTemporaryDir settingsDir;
    QString userInn;

    std::unique_ptr<TMainForm> OpenMainForm() {
        AppPrm.AIsAdmin = false;
        AppPrm.AOrgINN = userInn;
        auto form = std::make_unique<TMainForm>();
        CommandRules::instance().evaluate();
        return form;
    }
    // The widget of the active window of the main window.
    static QWidget* Active(TMainForm& form) {
        QMdiSubWindow* sub = form.mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        userInn = db->value("SELECT org_inn FROM Users WHERE user_login = 'user'").toString();
        QVERIFY(!userInn.isEmpty());
        ConPrm.AUserLog = QStringLiteral("user");
        ConPrm.AUserPwd = QStringLiteral("user");
        RegisterWindows();
    }
    void cleanupTestCase() { db.reset(); }
    void init() { MessageSeam::reset(); }

    // Every register of the table has exactly one command in the menus, in its own menu, with its
    // caption and id, in the order of the table (the registers that end the stock menu after its
    // separator); every other command of the menus is one of the shell's.
    void menusFollowTheTable() {
        auto form = OpenMainForm();
        QSet<QString> commands;
        QSet<int> ids;
        for (const TRegisterEntry& e : RegisterTable()) {
            commands << QLatin1String(e.command);
            ids << int(e.id);
        }
        QCOMPARE(commands.size(), qsizetype(RegisterTable().size()));
        QCOMPARE(ids.size(), qsizetype(RegisterTable().size()));

        QHash<QString, QStringList> shown; // the register commands of each menu, in menu order
        QHash<QString, int> count;
        const QList<QMenu*> menus = form->menuBar()->findChildren<QMenu*>();
        for (QMenu* menu : menus) {
            if (menu->objectName() == QLatin1String("mnuWindows"))
                continue;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) {
                    shown[menu->objectName()] << QStringLiteral("|");
                    continue;
                }
                if (a->menu())
                    continue;
                const QString name = a->objectName();
                QVERIFY2(commands.contains(name) || ShellCommands.contains(name), qPrintable(name));
                if (commands.contains(name)) {
                    shown[menu->objectName()] << name;
                    ++count[name];
                }
            }
        }

        QHash<QString, QStringList> expected;
        for (const TRegisterEntry& e : RegisterTable()) {
            const QString name = QLatin1String(e.command);
            QCOMPARE(count.value(name), 1);
            QAction* a = form->findChild<QAction*>(name);
            QVERIFY(a);
            QCOMPARE(a->text(), QString::fromUtf8(e.caption));
            QCOMPARE(a->data().toInt(), int(e.id));
            QStringList& menu = expected[MenuName(e.menu)];
            // The registers that end the stock menu come after its separator.
            if (e.menu == TRegisterMenu::StockEnd && !menu.contains(QStringLiteral("|")))
                menu << QStringLiteral("|");
            menu << name;
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(Separated(shown.value(it.key())), it.value());
        QCOMPARE(shown.value(QStringLiteral("mnuAdmin")), QStringList());
    }

    // Every column of the readiness window and every row of its organization block is what the
    // table of registers counts for one register, and a double click on it opens that register's
    // window; the organization's card, which has a dialog rather than a window, is the one row of
    // no register of the table. Every register the table gives a measure has it in the window.
    void readinessFollowsTheTable() {
        auto form = OpenMainForm();
        form->resize(1400, 900);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->findChild<QAction*>(QLatin1String(EntryOf(TRegisterId::Readiness)->command))->trigger();
        auto* readiness =
            qobject_cast<TdReadinessForm*>(form->FindFormByClass(&TdReadinessForm::staticMetaObject));
        QVERIFY(readiness);
        auto* readinessWindow = qobject_cast<QMdiSubWindow*>(readiness->parentWidget());
        TreeModel* builds = readiness->VST1()->Model();
        QVERIFY(builds->RootNodeCount() > 1);
        TreeNode* building = builds->RootNode(1);

        QSet<const TReadyMeasure*> shown;
        QHeaderView* header = readiness->VST1()->header();
        QCOMPARE(header->count(), 1 + ReadyColumnCount);
        for (int column = 1; column < header->count(); ++column) {
            const TReadyMeasure& m = ReadyColumns()[size_t(column - 1)];
            shown << &m;
            const QString caption = QString::fromUtf8(m.caption);
            QCOMPARE(builds->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), caption);
            const QList<const TRegisterEntry*> entries = EntriesCounting(m);
            QVERIFY2(entries.size() == 1, qPrintable(caption));
            QVERIFY2(entries[0]->id == m.id, qPrintable(caption));
            form->mdiArea()->setActiveSubWindow(readinessWindow);
            DoubleClickCell(readiness->VST1(), building, column);
            QVERIFY2(Active(*form) && Active(*form)->metaObject() == entries[0]->cls, qPrintable(caption));
        }

        TreeModel* org = readiness->VSTOrg()->Model();
        QCOMPARE(org->RootNodeCount(), int(ReadyOrgRows().size()));
        for (int row = 0; row < org->RootNodeCount(); ++row) {
            const TReadyMeasure& m = ReadyOrgRows()[size_t(row)];
            shown << &m;
            const QString caption = QString::fromUtf8(m.caption);
            QCOMPARE(org->OnGetText(*org->RootNode(row), 0), caption);
            const QList<const TRegisterEntry*> entries = EntriesCounting(m);
            if (m.id == TRegisterId::OrgCard) {
                QVERIFY2(entries.isEmpty() && !EntryOf(m.id), qPrintable(caption));
                continue;
            }
            QVERIFY2(entries.size() == 1, qPrintable(caption));
            QVERIFY2(entries[0]->id == m.id, qPrintable(caption));
            form->mdiArea()->setActiveSubWindow(readinessWindow);
            DoubleClickCell(readiness->VSTOrg(), org->RootNode(row), 0);
            QVERIFY2(Active(*form) && Active(*form)->metaObject() == entries[0]->cls, qPrintable(caption));
        }

        for (const TRegisterEntry& e : RegisterTable())
            QVERIFY2(!e.ready || shown.contains(e.ready), e.command);
        QVERIFY(MessageSeam::history().isEmpty());
        form->mdiArea()->closeAllSubWindows();
    }
};

QTEST_MAIN(TestRegisterTable)
#include "TestRegisterTable.moc"
