#include "BuildRec.h"
#include "CommandRules.h"
#include "Format.h"
#include "MessageSeam.h"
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
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

namespace {

// Types text into a widget, one key event per character (also for letters outside ASCII).
void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

TBuildRec Building(const QString& guid) {
    TBuildRec b;
    QSqlQuery q = TDM::current()->query("SELECT HOUSEGUID, AOGUID, addr_town, addr_street, addr_street_st, "
                                        "addr_build, addr_ord FROM Buildings "
                                        "WHERE HOUSEGUID = " +
                                        StrToSQL(guid));
    if (q.next())
        b = TBuildRec{3,
                      q.value(0).toString(),
                      q.value(1).toString(),
                      q.value(2).toString(),
                      q.value(3).toString(),
                      q.value(4).toString(),
                      q.value(5).toString(),
                      q.value(6).toInt()};
    return b;
}

QString Note(const QString& guid) {
    return GetSQLStrFmt("SELECT COALESCE(build_note, '(null)') FROM Buildings WHERE HOUSEGUID = '%s'",
                        {guid});
}

// The main window's side of the session: its current building and a scripted building picker.
struct Session {
    TBuildRec current;
    TBuildRec pick;
    int picks = 0;
    TRegisterSession link() {
        return {[this] { return current; }, [this](const TBuildRec& b) { current = b; },
                [this](TBuildRec& b) {
                    ++picks;
                    if (pick.isEmpty())
                        return false;
                    b = pick;
                    return true;
                }};
    }
};

struct Passport {
    explicit Passport(Session& s) : form(*new TdBuildForm(s.link())), guard(&form) {
        form.resize(700, 600);
        form.show();
        QApplication::setActiveWindow(&form);
        exposed = QTest::qWaitForWindowExposed(&form);
    }
    TreeModel* model() { return form.VST1()->Model(); }
    TreeNode* Row(const QString& label) {
        for (TreeNode* n = model()->GetFirst(); n; n = model()->GetNext(n)) {
            if (const TFieldRec* f = TVSTInspector::FieldOf(*n); f && f->ANodeName == label)
                return n;
        }
        return nullptr;
    }
    QString Value(const QString& label) { return model()->OnGetText(*Row(label), 1); }
    bool Bold(const QString& label) { return model()->OnIsBold(*Row(label), 1); }
    // Selects the row (its editor opens) and types a new text.
    void Type(const QString& label, const QString& text, bool enter = true) {
        form.VST1()->SetFocusedCell(Row(label), 0);
        auto* edit = form.VST1()->ActiveEditor()
                         ? qobject_cast<QLineEdit*>(form.VST1()->ActiveEditor()->Control())
                         : nullptr;
        QVERIFY(edit);
        edit->selectAll();
        TypeText(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    // Runs a command as the user would: only when its enabling rule allows it.
    void Trigger(QAction* a) {
        CommandRules::instance().evaluate();
        a->trigger();
    }
    bool Enabled(QAction* a) {
        CommandRules::instance().evaluate();
        return a->isEnabled();
    }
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
        s.current = Building(guidA);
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
        QVERIFY(!p.Enabled(p.form.actSave()));
        QVERIFY(!p.Enabled(p.form.actCancel()));
        QVERIFY(p.Enabled(p.form.actClose()));
        QCOMPARE(p.form.actGetBuild()->text(), QStringLiteral("Выберите дом"));
    }

    void opensEmptyAndChoosesABuilding() {
        Session s;
        Passport p(s);
        QCOMPARE(p.model()->RootNodeCount(), 0);
        QCOMPARE(p.form.VST1()->Model()->ColumnCaption(0), QStringLiteral("Параметр"));
        s.pick = {}; // the picker cancelled: nothing changes
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(s.picks, 1);
        QCOMPARE(p.model()->RootNodeCount(), 0);
        s.pick = Building(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, guidB);
        QCOMPARE(s.current.AHOUSEGUID, guidB); // copied to the main window
        QCOMPARE(p.Value("Код дома по ФИАС"), guidB);
        QCOMPARE(p.form.actGetBuild()->text(), QStringLiteral("Выберите дом"));
    }

    void editAndSave() {
        Session s;
        s.current = Building(guidA);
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
        QVERIFY(db->dm().monitor().text().contains(
            Format("UPDATE Buildings SET \r\nbuild_note = 'новое'\r\nWHERE HOUSEGUID = '%s'", {guidA})));
    }

    // Switching with an edit still open: the text being typed counts as a change.
    void switchEndsTheOpenEdit() {
        Session s;
        s.current = Building(guidA);
        Passport p(s);
        p.Type("Примечание", "не дописано", false);
        QVERIFY(!p.form.UnSaved());
        MessageSeam::setNextAnswer(mrYes);
        s.pick = Building(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(Note(guidA), QStringLiteral("не дописано"));
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, guidB);
        QVERIFY(!p.form.UnSaved());
    }

    void cancelRestoresTheLoadedValues() {
        Session s;
        s.current = Building(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        MessageSeam::setNextAnswer(mrNo);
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
        s.current = Building(guidA);
        Passport p(s);
        p.form.VST1()->SetExpanded(p.model()->RootNode(2), true);
        p.Type("Примечание", "новое");
        MessageSeam::setNextAnswer(answer);
        s.pick = Building(guidB);
        p.Trigger(p.form.actGetBuild());
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text,
                 "Сохранить изменения в паспорте дома\r\n" + BuildAddrText(Building(guidA)) + "?");
        QCOMPARE(Note(guidA), storedA);
        QCOMPARE(p.form.CurrBuild().AHOUSEGUID, switched ? guidB : guidA);
        QCOMPARE(s.current.AHOUSEGUID, switched ? guidB : guidA);
        QCOMPARE(p.form.UnSaved(), !switched);
        QCOMPARE(p.Value("Примечание"), switched ? QStringLiteral("старое") : QStringLiteral("новое"));
        QCOMPARE(p.Value("Код дома по ФИАС"), switched ? guidB : guidA);
        QCOMPARE(Note(guidB), QStringLiteral("старое"));
        // The grid is kept with its expansion; only the values change.
        QVERIFY(p.model()->RootNode(2)->IsExpanded());
        QVERIFY(!p.model()->RootNode(1)->IsExpanded());
    }

    void sameBuildingDoesNothing() {
        Session s;
        s.current = Building(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        p.form.SetCurrBuild(Building(guidA));
        QVERIFY(MessageSeam::history().isEmpty());
        QVERIFY(p.form.UnSaved());
        QCOMPARE(p.Value("Примечание"), QStringLiteral("новое"));
    }

    void failedUpdateKeepsTheChanges() {
        Session s;
        s.current = Building(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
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
        QCOMPARE(p.form.OldVals().at(TVSTInspector::FieldOf(*p.Row("Примечание"))->AVI).AFieldValue,
                 QStringLiteral("старое"));

        // Yes on a switch runs the failing save: the window stays with its changes.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        s.pick = Building(guidB);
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
        s.current = Building(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        p.Type("Примечание", "старое");
        QVERIFY(p.form.UnSaved());
        const int updates = db->dm().monitor().text().count("UPDATE Buildings");
        p.Trigger(p.form.actSave());
        QCOMPARE(db->dm().monitor().text().count("UPDATE Buildings"), updates);
        QVERIFY(!p.form.UnSaved());
    }

    void closeDiscards() {
        Session s;
        s.current = Building(guidA);
        Passport p(s);
        p.Type("Примечание", "новое");
        p.Trigger(p.form.actClose());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.guard.isNull()); // freed, without a question
        QVERIFY(MessageSeam::history().isEmpty());
        QCOMPARE(Note(guidA), QStringLiteral("старое"));
    }
};

QTEST_MAIN(TestBuildPassport)
#include "TestBuildPassport.moc"
