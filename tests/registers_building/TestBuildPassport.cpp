/*
 * Tests the building passport window, an inspector grid of labelled fields of one building's
 * Buildings row grouped under top-level nodes. Passport creates the form on the heap, shows it and
 * holds a QPointer guard, so a case can tell whether the form freed itself on close. Cases find
 * rows by label, type into the row's line edit, run commands after CommandRules has re-evaluated
 * their enabling, and compare build_note and the SQL monitor's text and statement count with what
 * the window shows. init sets the note of both buildings to "старое", so every case starts from
 * the same stored value.
 */
#include "BuildRec.h"
#include "CommandRules.h"
#include "Format.h"
#include "InspectorMeta.h"
#include "MessageSeam.h"
#include "RegisterHarness.h"
#include "SQLUtils.h"
#include "TestDb.h"
#include "VSTEditors.h"
#include "VSTInspector.h"
#include "VSTree.h"
#include "ValueListCache.h"
#include "dBuild.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

namespace {

// Types text into a widget, one key event per character (also for letters outside ASCII).
void TypeText(QWidget* widget, const QString& text) {
    // toLatin1 cannot carry Cyrillic letters, so those are sent as a key event holding the
    // character as its text.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// NULL comes back as "(null)", so an empty note and a missing one read differently.
QString Note(const QString& guid) {
    return GetSQLStrFmt("SELECT COALESCE(build_note, '(null)') FROM Buildings WHERE HOUSEGUID = '%s'",
                        {guid});
}

// The main window's side of the session: its current building and a scripted building picker.
struct Session {
    TBuildRec current;
    TBuildRec pick;
    // Counts every call of the picker, cancelled ones included.
    int picks = 0;
    TRegisterSession link() {
        TRegisterSession s;
        // The lambdas capture this, so the Session must outlive any form holding the link.
        s.currentBuild = [this] { return current; };
        s.setCurrentBuild = [this](const TBuildRec& b) { current = b; };
        s.selectBuilding = [this](TBuildRec& b) {
            ++picks;
            // An empty pick means the user cancelled: false is returned and b is left untouched.
            if (pick.isEmpty())
                return false;
            b = pick;
            return true;
        };
        return s;
    }
};

struct Passport {
    // The form is allocated with new and frees itself when closed; guard becomes null once Qt
    // deletes it.
    explicit Passport(Session& s) : form(*new TdBuildForm(s.link())), guard(&form) {
        form.resize(700, 600);
        form.show();
        // Keyboard and mouse events reach the grid only in an active, exposed window; exposed is
        // kept so a case that clicks can check it.
        QApplication::setActiveWindow(&form);
        exposed = QTest::qWaitForWindowExposed(&form);
    }
    TreeModel* model() { return form.VST1()->Model(); }
    TreeNode* Row(const QString& label) {
        for (TreeNode* n = model()->GetFirst(); n; n = model()->GetNext(n)) {
            // Returns the first row, in the model's walk order, whose field has this label;
            // nullptr when none has.
            if (const TFieldRec* f = TVSTInspector::FieldOf(*n); f && f->ANodeName == label)
                return n;
        }
        return nullptr;
    }
    // Column 1 holds the value text.
    QString Value(const QString& label) { return model()->OnGetText(*Row(label), 1); }
    bool Bold(const QString& label) { return model()->OnIsBold(*Row(label), 1); }
    // Selects the row (its editor opens) and types a new text.
    void Type(const QString& label, const QString& text, bool enter = true) {
        form.VST1()->SetFocusedCell(Row(label), 0);
        // Focusing the row is expected to open a line-edit editor; anything else fails the case.
        auto* edit = form.VST1()->ActiveEditor()
                         ? qobject_cast<QLineEdit*>(form.VST1()->ActiveEditor()->Control())
                         : nullptr;
        QVERIFY(edit);
        // Selecting all makes the typed text replace the old value.
        edit->selectAll();
        TypeText(edit, text);
        // With enter false the typed text stays in the open editor, not yet committed.
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    // Runs a command as the user would: only when its enabling rule allows it.
    void Trigger(QAction* a) {
        // A disabled QAction ignores trigger(), so enabling is evaluated first, as it is before a
        // user can click.
        CommandRules::instance().evaluate();
        a->trigger();
    }
    bool Enabled(QAction* a) {
        CommandRules::instance().evaluate();
        return a->isEnabled();
    }
    // Deletes the form only if it has not freed itself; a null pointer deletes nothing.
    ~Passport() { delete guard.data(); }
    bool exposed = false;
    TdBuildForm& form; // frees itself when closed
    QPointer<TdBuildForm> guard;
};

} // namespace

class TestBuildPassport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString guidA; // buildings of the demo served by one organization
    QString guidB;

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QSqlQuery q =
            db->dm().query("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn IS NOT NULL AND addr_street "
                           "<> '' ORDER BY HOUSEGUID LIMIT 2");
        QVERIFY(q.next());
        guidA = q.value(0).toString();
        QVERIFY(q.next());
        guidB = q.value(0).toString();
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        ExecSQLScript(Format("UPDATE Buildings SET build_note = 'старое' WHERE HOUSEGUID IN ('%s', '%s')",
                             {guidA, guidB}));
    }
    void cleanup() { QCOMPARE(MessageSeam::pendingAnswers(), 0); }

    void opensOnTheCurrentBuilding() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, guidA);
        QCOMPARE(p.Value("Код дома по ФИАС"), guidA);
        QCOMPARE(p.Value("Примечание"), QStringLiteral("старое"));
        QCOMPARE(p.Value("Тип дома"),
                 GetSQLStrFmt("SELECT btype_name FROM Buildings JOIN Build_types USING (btype_id) WHERE "
                              "HOUSEGUID = '%s'",
                              {guidA}));
        // Groups: the first one open, the other top-level groups collapsed.
        QVERIFY(p.model()->RootNodeCount() > 2);
        QVERIFY(p.model()->RootNode(0)->IsExpanded());
        for (int i = 1; i < p.model()->RootNodeCount(); ++i)
            QVERIFY(!p.form.VST1()->isExpanded(p.model()->IndexOf(p.model()->RootNode(i))));
        QVERIFY(!p.form.UnSaved());
        // A fresh window has nothing to save or cancel, while Close is available.
        QVERIFY(!p.Enabled(p.form.actSave()));
        QVERIFY(!p.Enabled(p.form.actCancel()));
        QVERIFY(p.Enabled(p.form.actClose()));
        QCOMPARE(p.form.actGetBuild()->text(), QStringLiteral("Выберите дом"));
    }

    void opensEmptyAndChoosesABuilding() {
        Session s;
        Passport p(s);
        QCOMPARE(p.model()->RootNodeCount(), 0);
        // The grid has its column captions even without a building.
        QCOMPARE(p.form.VST1()->Model()->ColumnCaption(0), QStringLiteral("Параметр"));
        s.pick = {}; // the picker cancelled: nothing changes
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(s.picks, 1);
        QCOMPARE(p.model()->RootNodeCount(), 0);
        s.pick = LoadBuilding(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, guidB);
        QCOMPARE(s.current.AHOUSEGUID, guidB); // copied to the main window
        QCOMPARE(p.Value("Код дома по ФИАС"), guidB);
        QCOMPARE(p.form.actGetBuild()->text(), QStringLiteral("Выберите дом"));
    }

    void editAndSave() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        QVERIFY(p.form.UnSaved());
        QVERIFY(p.Bold("Примечание"));
        QVERIFY(p.Enabled(p.form.actSave()));
        QVERIFY(p.Enabled(p.form.actCancel()));
        p.Trigger(p.form.actSave());
        QCOMPARE(Note(guidA), QStringLiteral("новое"));
        QVERIFY(!p.form.UnSaved());
        QVERIFY(!p.Bold("Примечание"));
        QVERIFY(!p.Enabled(p.form.actSave()));
        // The UPDATE holds only the changed column, with CRLF between its parts.
        QVERIFY(db->dm().monitor().text().contains(
            Format("UPDATE Buildings SET \r\nbuild_note = 'новое'\r\nWHERE HOUSEGUID = '%s'", {guidA})));
    }

    // Switching with an edit still open: the text being typed counts as a change.
    void switchEndsTheOpenEdit() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "не дописано", false);
        // Before Enter the window is not yet unsaved; the switch ends the edit first, so the
        // question comes and Yes saves the typed text.
        QVERIFY(!p.form.UnSaved());
        MessageSeam::setNextAnswer(mrYes);
        s.pick = LoadBuilding(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(Note(guidA), QStringLiteral("не дописано"));
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, guidB);
        QVERIFY(!p.form.UnSaved());
    }

    // Over a slow link the statements decide the wait: the first passport of the session reads its
    // description, then the row with the value lists; later ones only the row. The row and the
    // lists are those that statements of their own read.
    void statementsOfAnOpening() {
        // Emptying both caches makes this opening the session's first.
        ClearTableDefs();
        ClearValueLists();
        Session s;
        s.current = LoadBuilding(guidA);
        int sent = db->dm().monitor().sectionCount();
        {
            Passport first(s);
            // Two statements: the table description, then the row with the value lists.
            QCOMPARE(db->dm().monitor().sectionCount() - sent, 2);
            QCOMPARE(first.Value("Код дома по ФИАС"), guidA);
            const TTableRec& table = GetTableDef(TdBuildForm::PassportTableID);
            // GetTableDef sends nothing now, since the description is cached.
            QCOMPARE(db->dm().monitor().sectionCount() - sent, 2);
            TValuesRec alone;
            // The same row read on its own must equal both the edited and the original values of
            // the form.
            QVERIFY(LoadInspectorRow(table, "BL.HOUSEGUID = " + StrToSQL(guidA), alone));
            QCOMPARE(first.form.EdtVals(), alone);
            QCOMPARE(first.form.OldVals(), alone);
            QVERIFY(table.AValueLists.size() >= 2);
            QList<TCBItems> lists;
            for (const TValueListSource& source : table.AValueLists) {
                QVERIFY(FindValueList(source.kind));
                lists << *FindValueList(source.kind);
            }
            // Each list is reloaded by itself and must match; more than one item is required, so
            // two empty lists cannot pass.
            ClearValueLists();
            LoadValueLists(table.AValueLists);
            for (qsizetype i = 0; i < lists.size(); ++i) {
                QVERIFY(lists[i].size() > 1);
                QCOMPARE(lists[i], *FindValueList(table.AValueLists[i].kind));
            }
        }
        s.current = LoadBuilding(guidB);
        sent = db->dm().monitor().sectionCount();
        Passport later(s);
        // A later opening reads only the row.
        QCOMPARE(db->dm().monitor().sectionCount() - sent, 1);
        QCOMPARE(later.Value("Код дома по ФИАС"), guidB);
    }

    void cancelRestoresTheLoadedValues() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        MessageSeam::setNextAnswer(mrNo);
        // mrNo declines the Cancel question, so the edit stays.
        p.Trigger(p.form.actCancel());
        QCOMPARE(p.Value("Примечание"), QStringLiteral("новое"));
        QVERIFY(p.form.UnSaved());
        MessageSeam::setNextAnswer(mrYes);
        p.Trigger(p.form.actCancel());
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Отменить все изменения?"));
        QCOMPARE(p.Value("Примечание"), QStringLiteral("старое"));
        QVERIFY(!p.form.UnSaved());
        QVERIFY(!p.Bold("Примечание"));
        QCOMPARE(Note(guidA), QStringLiteral("старое"));
    }

    void switchWithUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("storedA");
        QTest::newRow("Yes: saved, then switched") << int(mrYes) << true << "новое";
        QTest::newRow("No: discarded, switched") << int(mrNo) << true << "старое";
        QTest::newRow("Cancel: stays with its changes") << int(mrCancel) << false << "старое";
    }
    void switchWithUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(QString, storedA);
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        // Group 2 is expanded before the edit, so the check at the end shows the switch keeps the
        // expansion.
        p.form.VST1()->SetExpanded(p.model()->RootNode(2), true);
        p.Type("Примечание", "новое");
        MessageSeam::setNextAnswer(answer);
        s.pick = LoadBuilding(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text,
                 "Сохранить изменения в паспорте дома\r\n" + BuildAddrText(LoadBuilding(guidA)) + "?");
        QCOMPARE(Note(guidA), storedA);
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, switched ? guidB : guidA);
        QCOMPARE(s.current.AHOUSEGUID, switched ? guidB : guidA);
        QCOMPARE(p.form.UnSaved(), !switched);
        QCOMPARE(p.Value("Примечание"), switched ? QStringLiteral("старое") : QStringLiteral("новое"));
        QCOMPARE(p.Value("Код дома по ФИАС"), switched ? guidB : guidA);
        // Building B's note is untouched by every answer.
        QCOMPARE(Note(guidB), QStringLiteral("старое"));
        // The grid is kept with its expansion; only the values change.
        QVERIFY(p.model()->RootNode(2)->IsExpanded());
        QVERIFY(!p.model()->RootNode(1)->IsExpanded());
    }

    void sameBuildingDoesNothing() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        // Setting the building already shown asks nothing and keeps the edit.
        p.form.SetCurrBuild(LoadBuilding(guidA));
        QVERIFY(MessageSeam::history().isEmpty());
        QVERIFY(p.form.UnSaved());
        QCOMPARE(p.Value("Примечание"), QStringLiteral("новое"));
    }

    void failedUpdateKeepsTheChanges() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        // The trigger, created through the admin connection, makes every UPDATE of Buildings fail
        // with the given message.
        TestDb::adminExec(
            QStringLiteral("CREATE TRIGGER `%1`.tr_no_update BEFORE UPDATE ON `%1`.Buildings FOR EACH "
                           "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Запись заблокирована'")
                .arg(db->name()));
        MessageSeam::setNextAnswer(mrOk); // the error box
        p.Trigger(p.form.actSave());
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        QVERIFY(MessageSeam::history().last().text.contains("Запись заблокирована"));
        QVERIFY(p.form.UnSaved());
        QVERIFY(p.Bold("Примечание"));
        // The original values still hold the loaded note, so Cancel could still restore it.
        QCOMPARE(p.form.OldVals().at(TVSTInspector::FieldOf(*p.Row("Примечание"))->AVI).AFieldValue,
                 QStringLiteral("старое"));

        // Yes on a switch runs the failing save: the window stays with its changes.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        s.pick = LoadBuilding(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, guidA);
        QVERIFY(p.form.UnSaved());

        TestDb::adminExec(QStringLiteral("DROP TRIGGER `%1`.tr_no_update").arg(db->name()));
        p.Trigger(p.form.actSave());
        QCOMPARE(Note(guidA), QStringLiteral("новое"));
        QVERIFY(!p.form.UnSaved());
    }

    void savingValuesChangedBackWritesNothing() {
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        // The old value typed back keeps the window unsaved, but the save must add no UPDATE to
        // the monitor's text.
        p.Type("Примечание", "старое");
        QVERIFY(p.form.UnSaved());
        const int updates = db->dm().monitor().text().count("UPDATE Buildings");
        p.Trigger(p.form.actSave());
        QCOMPARE(db->dm().monitor().text().count("UPDATE Buildings"), updates);
        QVERIFY(!p.form.UnSaved());
    }

    // The reported fault: in a comma locale, walking the number cells of a building with Down and
    // saving set every area to 0 and an empty year to its minimum. Cells the user did not change
    // write nothing, and nothing is sent to the server while walking.
    void walkingNumberCellsWritesNothing_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("Russian") << "ru";
        QTest::newRow("C") << "C";
    }
    void walkingNumberCellsWritesNothing() {
        QFETCH(QString, locale);
        // Holds the default locale so it can be restored at the end.
        const QLocale saved;
        QLocale::setDefault(locale == QLatin1String("ru") ? QLocale(QLocale::Russian, QLocale::Russia)
                                                          : QLocale::c());
        const QString guid = GetSQLStrFmt(
            "SELECT HOUSEGUID FROM Buildings WHERE addr_street = 'Ленина' AND addr_build = '10а'", {});
        QVERIFY(guid != QLatin1String("False"));
        // An empty year and an area with more decimals than the cells show.
        ExecSQLFmt("UPDATE Buildings SET last_overhaul_year = NULL, land_area = 11140.1834 WHERE HOUSEGUID = "
                   "'%s'",
                   {guid});
        const QString stored =
            "SELECT CONCAT_WS(';', total_area, living_area, nonliving_area, common_area, land_area, "
            "COALESCE(last_overhaul_year, 'null')) FROM Buildings WHERE HOUSEGUID = '" +
            guid + "'";
        const QString before = GetSQLStrFmt(stored, {});
        // The stored row starts with the total area 6188.99 that the grid must show.
        QVERIFY(before.startsWith("6188.99"));

        Session s;
        s.current = LoadBuilding(guid);
        Passport p(s);
        QVERIFY(p.exposed);
        // "," in the Russian locale, "." in C.
        const QString point = QLocale().decimalPoint();
        QCOMPARE(p.Value("Общая площадь дома").left(7), "6188" + point + "99");
        QCOMPARE(p.Value("Площадь земельного участка"), "11140" + point + "1834");
        QCOMPARE(p.Value("Год последнего капитального ремонта"), QString());

        TVSTree* tree = p.form.VST1();
        const int sent = db->dm().monitor().sectionCount();
        // Walk from the year (empty) and through the areas, as a user with the keyboard.
        for (const QString group : {"Конструкция", "Площади"})
            tree->SetExpanded(p.Row(group), true);
        for (const QString first : {"Год последнего капитального ремонта", "Общая площадь дома"}) {
            const QModelIndex cell = p.model()->IndexOf(p.Row(first), 1);
            tree->scrollTo(cell);
            // The click opens the editor on the value cell; four Down presses then move the editor
            // from row to row.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cell).center());
            QVERIFY(tree->IsEditing());
            QCOMPARE(tree->EditNodeAt(), p.Row(first));
            auto* box = qobject_cast<QLineEdit*>(tree->ActiveEditor()->Control());
            QVERIFY(box);
            QCOMPARE(box->text(), p.Value(first));
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        }
        // After both walks the editor sits on the land area.
        QCOMPARE(tree->EditNodeAt(), p.Row("Площадь земельного участка"));
        // One more Down leaves that row too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);

        QVERIFY(!p.form.UnSaved());
        QVERIFY(!p.Bold("Общая площадь дома"));
        QVERIFY(!p.Enabled(p.form.actSave()));
        p.Trigger(p.form.actSave());
        // No statement was sent while walking, nor by the disabled Save.
        QCOMPARE(db->dm().monitor().sectionCount(), sent);
        QCOMPARE(GetSQLStrFmt(stored, {}), before);
        QVERIFY(MessageSeam::history().isEmpty());
        QLocale::setDefault(saved);
    }

    // A number the user types in the locale's form is written with a point.
    void typedNumberIsWrittenWithAPoint() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.form.VST1()->SetExpanded(p.Row("Площади"), true);
        p.Type("Площадь помещений общего пользования", "804,5");
        QCOMPARE(p.Value("Площадь помещений общего пользования"), QStringLiteral("804,5"));
        p.Trigger(p.form.actSave());
        // Adding 0 makes the server return the number without the column's fixed decimals.
        QCOMPARE(GetSQLStrFmt("SELECT common_area + 0 FROM Buildings WHERE HOUSEGUID = '%s'", {guidA}),
                 QStringLiteral("804.5"));
        QVERIFY(db->dm().monitor().text().contains("common_area = 804.5\r\n"));
        QLocale::setDefault(saved);
    }

    // An UPDATE that finds no row is no save: the user is told and the changes stay. An UPDATE that
    // finds the row but changes nothing in it is a save.
    void updateOfAVanishedRowKeepsTheChanges() {
        const QString moved = "00000000" + guidB.mid(8); // same length, no such building
        Session s;
        s.current = LoadBuilding(guidB);
        Passport p(s);
        p.Type("Примечание", "новое");
        // The row is moved to another GUID, so the UPDATE finds nothing.
        ExecSQLFmt("UPDATE Buildings SET HOUSEGUID = '%s' WHERE HOUSEGUID = '%s'", {moved, guidB});
        MessageSeam::setNextAnswer(mrOk);
        const int sent = db->dm().monitor().sectionCount();
        p.Trigger(p.form.actSave());
        // Restored right after the save and before the checks, so a failing check does not leave
        // the row moved.
        ExecSQLFmt("UPDATE Buildings SET HOUSEGUID = '%s' WHERE HOUSEGUID = '%s'", {guidB, moved});
        QCOMPARE(db->dm().monitor().sectionCount() - sent, 3); // UPDATE, the check, the restore
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(MessageSeam::history().last().text.contains("запись не найдена"));
        QVERIFY(p.form.UnSaved());
        QVERIFY(p.Bold("Примечание"));
        QCOMPARE(Note(guidB), QStringLiteral("старое"));

        // The row is back; the server keeps the stored note (0 rows changed), which is no error.
        TestDb::adminExec(
            QStringLiteral("CREATE TRIGGER `%1`.tr_keep_note BEFORE UPDATE ON `%1`.Buildings FOR "
                           "EACH ROW SET NEW.build_note = OLD.build_note")
                .arg(db->name()));
        p.Trigger(p.form.actSave());
        TestDb::adminExec(QStringLiteral("DROP TRIGGER `%1`.tr_keep_note").arg(db->name()));
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(!p.form.UnSaved());
    }

    // Closing with a typed value asks about it: "Нет" drops it, "Да" saves it, "Отмена" keeps the window.
    void closeAsksAboutUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("freed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no") << int(mrNo) << true << "старое";
        QTest::newRow("yes") << int(mrYes) << true << "новое";
        QTest::newRow("cancel") << int(mrCancel) << false << "старое";
    }
    void closeAsksAboutUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, freed);
        QFETCH(QString, stored);
        Session s;
        s.current = LoadBuilding(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        MessageSeam::setNextAnswer(answer);
        p.Trigger(p.form.actClose());
        // Runs the form's deferred deletion now, so guard shows whether it was freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QVERIFY(MessageSeam::history().first().text.startsWith(QStringLiteral("Сохранить изменения")));
        QCOMPARE(p.guard.isNull(), freed);
        QCOMPARE(Note(guidA), stored);
        if (!freed) {
            QVERIFY(p.form.UnSaved());
            QCOMPARE(p.Value("Примечание"), QStringLiteral("новое"));
            // Cancel left the window open; mrNo closes it without saving, so the case ends with
            // the form gone.
            MessageSeam::setNextAnswer(mrNo);
            p.form.close();
        }
    }
};

QTEST_MAIN(TestBuildPassport)
#include "TestBuildPassport.moc"
