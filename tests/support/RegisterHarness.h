#pragma once

#include "BuildRow.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "RegisterForm.h"
#include "SQLUtils.h"
#include "SessionUser.h"
#include "TestDb.h"
#include "TreeModel.h"
#include "VSTEditors.h"
#include "VSTree.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

#include <optional>

// What register-window tests share: the main window's side of the session, a window shown as the
// user sees it, commands run through their enabling rules, and statements made to fail.

// A building of the database as the pickers return it.
inline TBuildRec LoadBuilding(const QString& guid) {
    return LoadBuildRow(guid, 3);
}

// The first two buildings (by GUID) of the organization that serves the first one, and that
// organization's INN.
struct ServedPair {
    QString inn, guidA, guidB;
    bool Load() {
        QSqlQuery q =
            TDM::current()->query("SELECT org_UO_inn, HOUSEGUID FROM Buildings WHERE org_UO_inn IS NOT "
                                  "NULL ORDER BY HOUSEGUID LIMIT 2");
        if (!q.next())
            return false;
        inn = q.value(0).toString();
        guidA = q.value(1).toString();
        if (!q.next())
            return false;
        guidB = q.value(1).toString();
        return true;
    }
};

// The main window's side of the session: organization, current building and year, a scripted
// building picker, and the user (the signed-in one, as in the program, unless a test names another).
struct TestSession {
    QString inn;
    QString orgName;
    TBuildRec current;
    int year = 0;
    TBuildRec pick;
    int picks = 0;
    std::optional<TSessionUser> user;
    TRegisterSession link() {
        TRegisterSession s;
        s.currentBuild = [this] { return current; };
        s.setCurrentBuild = [this](const TBuildRec& b) { current = b; };
        s.selectBuilding = [this](TBuildRec& b) {
            ++picks;
            if (pick.isEmpty())
                return false;
            b = pick;
            return true;
        };
        s.orgINN = [this] { return inn; };
        s.orgName = [this] { return orgName; };
        s.user = [this] { return user ? *user : SignedInUser(); };
        s.currentYear = [this] { return year; };
        s.setCurrentYear = [this](int y) { year = y; };
        return s;
    }
};

// A register window shown as the user sees it; freed at the end of the test unless it closed.
template <class Form> struct RegisterWindow {
    explicit RegisterWindow(TestSession& s) : form(*new Form(s.link())), guard(&form) {
        form.resize(900, 600);
        form.show();
        QApplication::setActiveWindow(&form);
        exposed = QTest::qWaitForWindowExposed(&form);
    }
    ~RegisterWindow() { delete guard.data(); }
    TreeModel* model() { return form.VST1()->Model(); }
    // Runs a command as the user would: only when its enabling rule allows it. A disabled command
    // fails the test (a test that means to show a command disabled asks Enabled()).
    void Trigger(QAction* a) {
        CommandRules::instance().evaluate();
        if (!a->isEnabled()) {
            QTest::qFail(qPrintable(QStringLiteral("command %1 is disabled").arg(a->objectName())), __FILE__,
                         __LINE__);
            return;
        }
        a->trigger();
    }
    bool Enabled(QAction* a) {
        CommandRules::instance().evaluate();
        return a->isEnabled();
    }
    // Presses a key with the focus in `target`, as the user would once the interface went idle.
    void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        CommandRules::instance().evaluate();
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    bool exposed = false;
    Form& form;
    QPointer<Form> guard;
};

// The first node in tree order whose record (of type Rec) matches; nullptr when none does.
template <class Rec, class Matches> TreeNode* FindNode(TreeModel* model, Matches matches) {
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        if (matches(n->Rec<Rec>()))
            return n;
    }
    return nullptr;
}

// The first row whose text in `column` is `text`.
inline TreeNode* FindRow(TreeModel* model, int column, const QString& text) {
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        if (model->OnGetText(*n, column) == text)
            return n;
    }
    return nullptr;
}

// One field of every row the grid shows (not hidden, parents expanded), top down.
template <class Rec, class T> QList<T> VisibleValues(TVSTree* tree, T Rec::*field) {
    QList<T> values;
    for (TreeNode* n = tree->GetFirstVisible(); n; n = tree->GetNextVisible(n))
        values << n->Rec<Rec>().*field;
    return values;
}

inline int VisibleRows(TVSTree* tree) {
    int count = 0;
    for (TreeNode* n = tree->GetFirstVisible(); n; n = tree->GetNextVisible(n))
        ++count;
    return count;
}

// Makes every INSERT into `table` of the test database fail while `condition` (on NEW) holds.
// Makes every `event` (INSERT or UPDATE) of `table` fail while `condition` (on NEW) holds, through a
// trigger named `trigger`.
inline void FailWrites(const TestDb& db, const QString& trigger, const QString& table,
                       const QString& condition, const QString& event) {
    // The client splits statements at ";": the trigger is sent with another delimiter.
    TestDb::adminExec(QStringLiteral("DELIMITER //\nCREATE TRIGGER `%1`.`%2` BEFORE %5 ON `%1`.`%3` "
                                     "FOR EACH ROW IF %4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                     "'refused by test'; END IF //")
                          .arg(db.name(), trigger, table, condition, event));
}

inline void FailInserts(const TestDb& db, const QString& table, const QString& condition) {
    FailWrites(db, QStringLiteral("fail_") + table, table, condition, QStringLiteral("INSERT"));
}

inline void StopFailingInserts(const TestDb& db, const QString& table) {
    TestDb::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`fail_%2`").arg(db.name(), table));
}

inline void FailUpdates(const TestDb& db, const QString& table, const QString& condition) {
    FailWrites(db, QStringLiteral("failupd_") + table, table, condition, QStringLiteral("UPDATE"));
}

inline void StopFailingUpdates(const TestDb& db, const QString& table) {
    TestDb::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`failupd_%2`").arg(db.name(), table));
}

// Opens the editor of a cell, types `text` into it (after selecting what it holds) and presses Enter.
// Double-clicks a cell as a mouse does: a press and release first (a view acts on a double click
// only on the cell the press chose).
inline void DoubleClickCell(TVSTree* tree, TreeNode* node, int column) {
    const QModelIndex index = tree->Model()->IndexOf(node, column);
    tree->scrollTo(index);
    const QPoint at = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

inline bool TypeIntoCell(TVSTree* tree, TreeNode* node, int column, const QString& text) {
    tree->SetFocusedCell(node, column);
    if (!tree->ActiveEditor())
        tree->EditNode(node, column);
    TVSTCustomEditor* editor = tree->ActiveEditor();
    if (!editor)
        return false;
    QWidget* control = QApplication::focusWidget() ? QApplication::focusWidget() : editor->Control();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, text);
    QTest::keyClick(control, Qt::Key_Return);
    return true;
}
