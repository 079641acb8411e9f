/*
 * Tests the inspector grid and the descriptions it is built from. Covered are the SELECT generated
 * from Tables_properties and Fields_properties, its caching and value lists, and loading one row
 * into a TValuesRec. Further tests build the tree of labelled rows from node levels, edit values
 * in that tree and write changes as an UPDATE keyed on the loaded key. They also check the literal
 * made for each value kind and a grid over a demo table. The probe tables and descriptions 20
 * (with key) and 21 (without) are made once; init clears cached descriptions and value lists and
 * restores the probe rows. Edits go into one value record while a second keeps the loaded values,
 * and saving compares them.
 */
#include "Errors.h"
#include "InspectorFixture.h"
#include "MessageSeam.h"
#include "SQLUtils.h"
#include "TestDb.h"
#include "VSTEditors.h"
#include "VSTInspector.h"
#include "VSTInspectorTable.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "ValueListCache.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

using namespace InspectorFixture;

namespace {

// Types text into a widget, one key event per character (also for letters outside ASCII).
void TypeText(QWidget* widget, const QString& text) {
    // keyClick takes a char, so letters outside ASCII are sent as key events carrying the text
    // with an unknown key code.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Lists a value list as "value=text" joined by ';', e.g. "=;1=Первый"; "(none)" when the kind is
// not loaded.
QString Items(int kind) {
    const TCBItems* items = FindValueList(kind);
    if (!items)
        return QStringLiteral("(none)");
    QStringList texts;
    for (const TCBItem& item : *items)
        texts << item.ACVal + u'=' + item.ACText;
    return texts.join(u';');
}

// The value of a column of a probe row as the database holds it; "NULL" for null.
QString Stored(int probeId, const QString& column) {
    // Selecting "IS NULL" first tells a null from an empty string.
    QSqlQuery q = TDM::current()->query(
        QStringLiteral("SELECT %1 IS NULL, %1 FROM Insp_probe WHERE probe_id = %2").arg(column).arg(probeId));
    if (!q.next())
        return QStringLiteral("(no row)");
    return q.value(0).toInt() ? QStringLiteral("NULL") : q.value(1).toString();
}

// The tree's shape: labels, children in brackets, hidden rows marked with "~".
QString Shape(const TreeNode* node, const TreeModel* model) {
    // Walks siblings and recurses into children, e.g. levels {0, 1, 1, 2, 0} give
    // "n1(n2,n3(n4)),n5".
    QStringList parts;
    for (; node; node = node->NextSibling()) {
        QString part = (node->IsHidden() ? QStringLiteral("~") : QString()) + model->OnGetText(*node, 0);
        if (node->ChildCount() > 0)
            part += u'(' + Shape(node->FirstChild(), model) + u')';
        parts << part;
    }
    return parts.join(u',');
}

// Nodes without a field record are skipped; the first row with the label wins.
TreeNode* FindRow(TreeModel* model, const QString& label) {
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        if (const TFieldRec* f = TVSTInspector::FieldOf(*n); f && f->ANodeName == label)
            return n;
    }
    return nullptr;
}

// A window with an inspector grid over description 20, as the passport wires its grid.
struct InspectorWindow {
    // Column 0 holds the fixed labels, column 1 the values.
    explicit InspectorWindow(int probeId) {
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        tree = new TVSTree(&window);
        tree->setObjectName(QStringLiteral("VST1"));
        layout->addWidget(tree);
        AddVSTColumn(tree, 250, QStringLiteral("Параметр"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
        AddVSTColumn(tree, 200, QStringLiteral("Значение"), 7, VSTColumnOptions, Qt::AlignLeft);
        // The inspector keeps pointers to edt and old, members of this struct, so they live as
        // long as it does.
        inspector = new TVSTInspector(tree, &edt, &old);
        inspector->OnChanged = [this] { ++changes; };
        // The row is loaded and copied into old before the tree is built, so the tree shows its
        // values and an unedited row has nothing to save.
        LoadInspectorRow(GetTableDef(20), QStringLiteral("PR.probe_id = %1").arg(probeId), edt);
        CopyValues(edt, old);
        BuildInspectorTree(tree, 20);
    }
    bool Show() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowExposed(&window);
    }
    TreeNode* Row(const QString& label) { return FindRow(tree->Model(), label); }
    // The label must exist in the tree, as Row's result is dereferenced.
    QString Value(const QString& label) { return tree->Model()->OnGetText(*Row(label), 1); }
    bool Bold(const QString& label) { return tree->Model()->OnIsBold(*Row(label), 1); }
    QWidget* Control() const { return tree->ActiveEditor() ? tree->ActiveEditor()->Control() : nullptr; }
    // Focuses the row (its editor opens), replaces the text and ends the edit with Enter.
    void TypeValue(const QString& label, const QString& text) {
        // Focusing the label cell opens the editor in the value column, as editingRightsAndImages
        // checks.
        tree->SetFocusedCell(Row(label), 0);
        auto* edit = qobject_cast<QLineEdit*>(Control());
        QVERIFY2(edit, qPrintable(label));
        edit->selectAll();
        TypeText(edit, text);
        // Typing nothing leaves the selected text, so Delete clears it.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        // Return ends the edit and applies the text.
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Owns the tree through the layout's parenting.
    QWidget window;
    TVSTree* tree;
    TVSTInspector* inspector;
    TValuesRec edt;
    TValuesRec old;
    // Counts OnChanged calls; one per applied edit.
    int changes = 0;
};

} // namespace

class TestInspector : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // Created once per run; init restores only the probe rows.
        CreateProbeTables(*db);
        CreateDescription(20, true);
        CreateDescription(21, false);
    }
    void cleanupTestCase() { db.reset(); }
    // Cached descriptions and lists are dropped so each test reads its own.
    void init() {
        ClearTableDefs();
        ClearValueLists();
        // Puts back the row that keyChangeKeepsLoadedKeyInWhere moved to key 5 and the texts
        // changeRules changed.
        ExecSQLScript(
            "UPDATE Insp_probe SET probe_id = 1, code = 'abc', title = 'дом' WHERE probe_id IN (1, 5)");
        // Removes rows added above the two fixture rows.
        ExecSQLScript("DELETE FROM Insp_probe WHERE probe_id > 2");
    }

    void generatedSelect() {
        const TTableRec& t = GetTableDef(20);
        // The key is cast to text by its cast type, the coded fields bring their display column
        // from KN and KN2, and the hidden field is still selected.
        QCOMPARE(t.ASQLSelect,
                 QStringLiteral("SELECT \r\n"
                                "CAST(PR.probe_id AS CHAR(22)) AS probe_id,\r\n"
                                "PR.code,\r\n"
                                "PR.title,\r\n"
                                "PR.kind_id, KN.kind_name AS kind_name,\r\n"
                                "PR.amount,\r\n"
                                "PR.made,\r\n"
                                "PR.flag,\r\n"
                                "PR.kind2_id, KN2.kind_name,\r\n"
                                "PR.hidden_note,\r\n"
                                "PR.total\r\n"
                                "FROM Insp_probe PR\r\n"
                                "LEFT OUTER JOIN Insp_kinds KN ON (KN.kind_id = PR.kind_id)\n"
                                "LEFT OUTER JOIN Insp_kinds KN2 ON (KN2.kind_id = PR.kind2_id)"));
        // Twelve description rows, of which the two groups have no value: ten values.
        QCOMPARE(t.AFieldsCount, 12);
        QCOMPARE(t.AValuesCount, 10);
        QCOMPARE(t.AFields[1].AMaxLength, 22); // the cast length given to a field without one
        // Group rows have no value index; the last field, Итог, has index 9, the tenth value.
        QCOMPARE(t.AFields[0].AVI, -1);
        QCOMPARE(t.AFields[11].AVI, 9);
        // Loaded once: a second request finds the description of the first and reads nothing.
        const int before = db->dm().monitor().text().count("Fields_properties");
        const int index = GetTableIndex(20);
        QVERIFY(index >= 0);
        QCOMPARE(&TableDef(index), &t);
        QCOMPARE(GetTableIndex(20), index);
        QCOMPARE(db->dm().monitor().text().count("Fields_properties"), before);
    }

    void rowValuesOfTheSelect() {
        const TTableRec& t = GetTableDef(20);
        TValuesRec v;
        QVERIFY(LoadInspectorRow(t, "PR.probe_id = 1", v));
        QStringList texts;
        for (const TValueRec& r : std::as_const(v))
            texts << r.AFieldValue + u'|' + r.AFieldText;
        // Dates as DD.MM.YYYY, yes/no as 1/0, display texts of coded values, calculated values empty.
        QCOMPARE(texts.join(u';'),
                 QStringLiteral("1|;abc|;дом|;2|Второй;12.5|;15.01.2020|;1|;3|Третий;n1|;|"));
        QVERIFY(LoadInspectorRow(t, "PR.probe_id = 2", v));
        QCOMPARE(v[3], (TValueRec{"", ""}));
        QCOMPARE(v[6].AFieldValue, QStringLiteral("0"));
        // No row: false, yet all ten values remain, emptied, so "xyz" left from row 2 is gone.
        QVERIFY(!LoadInspectorRow(t, "PR.probe_id = 404", v));
        QCOMPARE(v.size(), 10);
        QCOMPARE(v[1].AFieldValue, QString());
    }

    // The description with its fields is one statement, the value lists of its coded fields another.
    void valueLists() {
        const int before = db->dm().monitor().sectionCount();
        GetTableDef(20);
        // Two statements: the description with its fields, then both lists combined with UNION
        // ALL.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 2);
        // A nullable field's list starts with an empty item, a not-null one's does not.
        QCOMPARE(Items(81), QStringLiteral("=;1=Первый;2=Второй;3=Третий"));
        QCOMPARE(Items(82), QStringLiteral("1=Первый;2=Второй;3=Третий"));
        QVERIFY(db->dm().monitor().text().contains("UNION ALL"));
    }

    // The row with the value lists in one statement, after the description alone: the values are
    // those LoadInspectorRow reads (types kept: the cast key, dates, decimals, yes/no, display
    // texts, nulls), the lists those LoadValueLists reads; afterwards the description reads
    // nothing more.
    void rowWithValueLists_data() {
        QTest::addColumn<int>("probe");
        QTest::addColumn<bool>("found");
        QTest::newRow("filled") << 1 << true;
        QTest::newRow("nulls") << 2 << true;
        QTest::newRow("no row") << 404 << false;
    }
    void rowWithValueLists() {
        QFETCH(int, probe);
        QFETCH(bool, found);
        const QString condition = QStringLiteral("PR.probe_id = %1").arg(probe);
        int sent = db->dm().monitor().sectionCount();
        // Only the description is read; its lists wait, so kind 81 is not loaded yet.
        const int index = GetTableIndexWithoutLists(20);
        QCOMPARE(db->dm().monitor().sectionCount() - sent, 1);
        QVERIFY(ValueListsPending(index));
        QCOMPARE(Items(81), QStringLiteral("(none)"));
        TValuesRec values;
        // The row and the pending lists go in one more statement, found or not.
        QCOMPARE(LoadInspectorRowAndLists(index, condition, values), found);
        QCOMPARE(db->dm().monitor().sectionCount() - sent, 2);
        QVERIFY(!ValueListsPending(index));
        QCOMPARE(Items(81), QStringLiteral("=;1=Первый;2=Второй;3=Третий"));
        QCOMPARE(Items(82), QStringLiteral("1=Первый;2=Второй;3=Третий"));
        // The lists are now loaded, so a normal request reads nothing.
        QCOMPARE(GetTableIndex(20), index);
        QCOMPARE(db->dm().monitor().sectionCount() - sent, 2);

        TValuesRec alone;
        QCOMPARE(LoadInspectorRow(TableDef(index), condition, alone), found);
        // The combined read gives exactly what a row read alone gives.
        QCOMPARE(values, alone);
        // Once the lists are read, the row comes alone.
        sent = db->dm().monitor().sectionCount();
        QCOMPARE(LoadInspectorRowAndLists(index, condition, values), found);
        QCOMPARE(values, alone);
        QCOMPARE(db->dm().monitor().sectionCount() - sent, 1);
    }

    void missingDescription() {
        MessageSeam::reset();
        MessageSeam::setNextAnswer(mrOk);
        // The message comes first, then the abort once the user answers.
        QVERIFY_THROWS_EXCEPTION(EAbort, GetTableIndex(29));
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Не найдено описание таблицы №29"));
    }

    void treeShape_data() {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QString>("shape");
        // Each level 0 starts a top-level row; a deeper level becomes a child of the row before.
        QTest::newRow("siblings and children") << QList<int>{0, 1, 1, 2, 0} << "n1(n2,n3(n4)),n5";
        QTest::newRow("up two levels") << QList<int>{0, 1, 2, 3, 1, 2} << "n1(n2(n3(n4)),n5(n6))";
        QTest::newRow("level 0 after deep rows") << QList<int>{0, 1, 2, 3, 0} << "n1(n2(n3(n4))),n5";
        // The first row's level counts as the top, so n1 and n2 at level 2 are top-level siblings.
        QTest::newRow("first row deeper") << QList<int>{2, 2, 3} << "n1,n2(n3)";
        // Back up past the top: no ancestor that far up, a top-level row.
        QTest::newRow("jump down, back past the top") << QList<int>{0, 3, 1} << "n1(n2),n3";
    }
    void treeShape() {
        QFETCH(QList<int>, levels);
        QFETCH(QString, shape);
        // A new id per data row, starting at 23, since each row inserts its own description.
        static int tableId = 22;
        ++tableId;
        CreateLevelsDescription(tableId, levels);
        TVSTree tree;
        AddVSTColumn(&tree, 100, "Параметр", 7, VSTFixedColumnOptions, Qt::AlignLeft);
        TValuesRec edt, old;
        new TVSTInspector(&tree, &edt, &old);
        BuildInspectorTree(&tree, tableId);
        QCOMPARE(Shape(tree.Model()->GetFirst(), tree.Model()), shape);
        // Every parent is expanded.
        for (TreeNode* n = tree.Model()->GetFirst(); n; n = tree.Model()->GetNext(n))
            QCOMPARE(n->IsExpanded(), n->ChildCount() > 0);
    }

    void inspectorTree() {
        InspectorWindow w(1);
        // The unit is appended to the label as ", шт", Сумма at level 2 sits under Вид, and
        // Служебное is present but hidden.
        QCOMPARE(Shape(w.tree->Model()->GetFirst(), w.tree->Model()),
                 QStringLiteral("Основное(Номер,Код,Название, шт,Вид(Сумма)),"
                                "Прочее(Дата,Флаг,Вид 2,~Служебное,Итог)"));
        QCOMPARE(w.Value("Вид"), QStringLiteral("Второй"));
        QCOMPARE(w.Value("Сумма"), QStringLiteral("12.5"));
        // Values are drawn in navy; labels keep the default colour.
        QCOMPARE(w.tree->Model()->OnGetTextColor(*w.Row("Флаг"), 1), QColor(0, 0, 128));
        QCOMPARE(w.tree->Model()->OnGetTextColor(*w.Row("Флаг"), 0), QColor());
    }

    // The bold and save rules, case by case, on the row as the database holds it.
    void changeRules_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("stored");
        // Differs only in Latin case: applied and shown, yet not a change, so nothing is written.
        QTest::newRow("Latin case only: kept, not written") << "Код"
                                                            << "code"
                                                            << "ABC" << false << "abc";
        QTest::newRow("Cyrillic case: written") << "Название"
                                                << "title"
                                                << "Дом" << true << "Дом";
        // Emptied text is stored as NULL.
        QTest::newRow("emptied: null") << "Название"
                                       << "title"
                                       << "" << true << "NULL";
        QTest::newRow("quote in text") << "Код"
                                       << "code"
                                       << "a'b" << true << "a'b";
        QTest::newRow("number") << "Сумма"
                                << "amount"
                                << "7.25" << true << "7.25";
    }
    void changeRules() {
        QFETCH(QString, label);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, bold);
        QFETCH(QString, stored);
        InspectorWindow w(1);
        QVERIFY(w.Show());
        // Сумма has a number box, not a line edit, so the text goes through the model and the
        // editor is then cancelled.
        if (label == "Сумма") {
            // The number box: the new text arrives as the editor ends.
            w.tree->SetFocusedCell(w.Row(label), 1);
            QVERIFY(w.Control());
            w.tree->Model()->setData(w.tree->Model()->IndexOf(w.Row(label), 1), typed);
            w.tree->CancelEditNode();
        } else {
            w.TypeValue(label, typed);
        }
        QCOMPARE(w.changes, 1); // the exact comparison: any change is stored and reported
        QCOMPARE(w.Value(label), typed);
        // Bold marks a value that differs from the loaded one.
        QCOMPARE(w.Bold(label), bold);
        // True only when an UPDATE was written, which is exactly when the row was bold.
        QCOMPARE(SaveInspectorValues(20, w.edt, w.old), bold);
        QCOMPARE(Stored(1, column), stored);
        // The mark goes after saving, whether written or not.
        QVERIFY(!w.Bold(label));
        if (bold)
            QCOMPARE(w.old, w.edt); // written: the loaded values follow
    }

    void keyChangeKeepsLoadedKeyInWhere() {
        TValuesRec edt, old;
        LoadInspectorRow(GetTableDef(20), "PR.probe_id = 1", edt);
        CopyValues(edt, old);
        // Both the key and the title change; the WHERE still uses the loaded key 1.
        QVERIFY(ApplyNewText(edt[0], "5"));
        QVERIFY(ApplyNewText(edt[2], "сад"));
        QCOMPARE(
            MakeInspectorUpdateSQL(GetTableDef(20), edt, old),
            QStringLiteral("UPDATE Insp_probe SET \r\nprobe_id = 5,\r\ntitle = 'сад'\r\nWHERE probe_id = 1"));
        QVERIFY(SaveInspectorValues(20, edt, old));
        QCOMPARE(Stored(1, "title"), QStringLiteral("(no row)"));
        QCOMPARE(Stored(5, "title"), QStringLiteral("сад"));
        // After saving, old holds the new key, so the next UPDATE finds the row.
        QCOMPARE(old[0].AFieldValue, QStringLiteral("5")); // the next save finds the row under its new key
    }

    void nothingWrittenWithoutKeyOrChange() {
        TValuesRec edt, old;
        LoadInspectorRow(GetTableDef(21), "PR.probe_id = 1", edt);
        CopyValues(edt, old);
        const int updates = db->dm().monitor().text().count("UPDATE Insp_probe");
        // Nothing changed: no statement.
        QVERIFY(!SaveInspectorValues(21, edt, old)); // nothing changed
        QVERIFY(ApplyNewText(edt[2], "сад"));
        // Description 21 has no key, so a change cannot be written and is refused without a
        // statement.
        QVERIFY(!SaveInspectorValues(21, edt, old)); // no key field
        QCOMPARE(db->dm().monitor().text().count("UPDATE Insp_probe"), updates);
        QCOMPARE(Stored(1, "title"), QStringLiteral("дом"));
        QCOMPARE(old[2].AFieldValue, QStringLiteral("дом")); // still a change
    }

    void codedAndCalculatedValues() {
        TValuesRec edt, old;
        LoadInspectorRow(GetTableDef(20), "PR.probe_id = 1", edt);
        CopyValues(edt, old);
        // Value and text are split at '|' and trimmed; applying the same pair again is no change.
        QVERIFY(ApplyNewText(edt[3], " 3 | Третий "));
        QCOMPARE(edt[3], (TValueRec{"3", "Третий"}));
        QVERIFY(!ApplyNewText(edt[3], "3|Третий"));
        // Counts as an applied edit, yet total keeps 99 in the database.
        QVERIFY(ApplyNewText(edt[9], "7")); // calculated: never written
        // DD.MM.YYYY is stored as 2021-02-01.
        QVERIFY(ApplyNewText(edt[5], "01.02.2021"));
        QVERIFY(ApplyNewText(edt[6], "0|0"));
        QVERIFY(SaveInspectorValues(20, edt, old));
        QCOMPARE(Stored(1, "kind_id"), QStringLiteral("3"));
        QCOMPARE(Stored(1, "made"), QStringLiteral("2021-02-01"));
        QCOMPARE(Stored(1, "flag"), QStringLiteral("0"));
        QCOMPARE(Stored(1, "total"), QStringLiteral("99"));
        // init does not restore these columns, so they are reset here.
        ExecSQLScript("UPDATE Insp_probe SET kind_id = 2, made = '2020-01-15', flag = 1 WHERE probe_id = 1");
    }

    void valueLiterals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal"); // empty: refused
        QTest::newRow("empty") << 3 << ""
                               << "null";
        QTest::newRow("text") << 1 << "O'Neil"
                              << "'O''Neil'";
        QTest::newRow("text null word") << 1 << "null"
                                        << "'null'";
        QTest::newRow("yes") << 2 << "1"
                             << "1";
        QTest::newRow("no") << 2 << "0"
                            << "0";
        QTest::newRow("integer") << 3 << "-12"
                                 << "-12";
        QTest::newRow("integer refused") << 3 << "1 OR 1=1"
                                         << "";
        QTest::newRow("decimal comma") << 4 << "1,5"
                                       << "1.5";
        QTest::newRow("decimal refused") << 4 << "1.5); DROP TABLE x; --"
                                         << "";
        QTest::newRow("date") << 6 << "15.01.2020"
                              << "'2020-01-15'";
        QTest::newRow("date refused") << 6 << "yesterday"
                                      << "";
        QTest::newRow("INN with leading zero") << 10 << "0276412185"
                                               << "'0276412185'";
        QTest::newRow("coded key") << 61 << "7"
                                   << "7";
        QTest::newRow("coded text key") << 61 << "x' OR '1'='1"
                                        << "'x'' OR ''1''=''1'";
        QTest::newRow("look-up GUID") << 11 << "0c5b2444-70a0-4932-980c-b4dc0d3f02b5"
                                      << "'0c5b2444-70a0-4932-980c-b4dc0d3f02b5'";
        QTest::newRow("other kind, not a number") << 0 << "1; DELETE"
                                                  << "'1; DELETE'";
    }
    void valueLiterals() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, literal);
        // An empty literal marks a value that must be refused with EDomarixError.
        if (literal.isEmpty())
            QVERIFY_THROWS_EXCEPTION(EDomarixError, ValueToSQL(value, kind));
        else
            QCOMPARE(ValueToSQL(value, kind), literal);
    }

    void sameValueIgnoresLatinCaseOnly() {
        // Only ASCII letters fold case; Cyrillic letters, Ё included, and the 32-apart '[' and '{'
        // stay different.
        QVERIFY(SameValue("Abc-Z", "aBC-z"));
        QVERIFY(!SameValue("дом", "Дом"));
        QVERIFY(!SameValue("Ё", "ё"));
        QVERIFY(!SameValue("abc", "abcd"));
        QVERIFY(!SameValue("[", "{")); // not letters, though 32 apart
    }

    void editingRightsAndImages() {
        InspectorWindow w(1);
        QVERIFY(w.Show());
        // Итог has kind 0, so focusing it opens no editor.
        w.tree->SetFocusedCell(w.Row("Итог"), 0); // kind 0: no editor
        QVERIFY(!w.tree->IsEditing());
        // The label column is never editable; the editor opens in column 1 instead.
        QVERIFY(
            !w.tree->Model()->flags(w.tree->Model()->IndexOf(w.Row("Код"), 0)).testFlag(Qt::ItemIsEditable));
        w.tree->SetFocusedCell(w.Row("Код"), 0); // selecting a row opens its value editor
        QVERIFY(w.tree->IsEditing());
        QCOMPARE(w.tree->EditColumn(), 1);
        QCOMPARE(qobject_cast<QLineEdit*>(w.Control())->text(), QStringLiteral("abc"));
        // Groups get image 3, field rows image 2.
        QCOMPARE(InspectorImageIndex(*TVSTInspector::FieldOf(*w.Row("Основное"))), 3);
        QCOMPARE(InspectorImageIndex(*TVSTInspector::FieldOf(*w.Row("Код"))), 2);
    }

    void keysOnTheTree() {
        InspectorWindow w(1);
        QVERIFY(w.Show());
        TreeNode* group = w.Row("Прочее");
        w.tree->SetFocusedCell(group, 0);
        QVERIFY(!w.tree->IsEditing());
        w.tree->setFocus();
        // Left collapses the group both in the node and in the view; Right expands it again.
        QTest::keyClick(w.tree, Qt::Key_Left);
        QVERIFY(!group->IsExpanded());
        QVERIFY(!w.tree->isExpanded(w.tree->Model()->IndexOf(group)));
        QTest::keyClick(w.tree, Qt::Key_Right);
        QVERIFY(group->IsExpanded());
        // Typing jumps to the row whose label begins with the text (any case) and opens its editor.
        w.tree->SetFocusedCell(w.Row("Основное"), 0);
        w.tree->setFocus();
        // The lower-case "на" finds Название, so the label match ignores case.
        TypeText(w.tree, QStringLiteral("на"));
        QCOMPARE(w.tree->FocusedNode(), w.Row("Название"));
        QVERIFY(w.tree->IsEditing());
        // Enter ends the edit the key opened.
        w.tree->setFocus();
        QTest::keyClick(w.tree, Qt::Key_Return);
        QVERIFY(!w.tree->IsEditing());
    }

    void tableGrid() {
        TVSTree tree;
        // Description 3 comes from the demo metadata.
        BuildTableColumns(&tree, 3);
        const TTableRec& t = GetTableDef(3);
        int columns = 0;
        // Only fields marked as columns make grid columns.
        for (const TFieldRec& f : t.AFields)
            columns += f.AIsColumn;
        QCOMPARE(tree.ColumnCount(), columns);
        QVERIFY(tree.ColumnOptions(0).testFlag(coFixed));
        QVERIFY(tree.ColumnOptions(1).testFlag(coFixed));
        QVERIFY(!tree.ColumnOptions(2).testFlag(coFixed));
        // Column 0 is hidden by its is_hide flag.
        QVERIFY(!tree.IsColumnVisible(0)); // is_hide
        QVERIFY(tree.ColumnOptions(1).testFlag(coAllowClick));
        const int dateColumn = 12; // "Дата подачи"
        QCOMPARE(tree.Model()->ColumnCaption(dateColumn), QStringLiteral("Дата подачи"));
        QCOMPARE(tree.Model()->ColumnAlignment(dateColumn), Qt::AlignHCenter);
        QCOMPARE(tree.Model()->ColumnAlignment(9), Qt::AlignRight);

        const QString where = "CN.evid_date IS NOT NULL";
        // The condition and the ordering are placed after the description's SELECT.
        LoadTableRows(&tree, 3, where, 1, "CN.account_id, CN.ctype_id");
        QVERIFY(db->dm().monitor().text().contains(
            "\r\nWHERE CN.evid_date IS NOT NULL\r\nORDER BY CN.account_id"));
        // The tree must hold every matching row, as a flat list at level 0.
        const int expected = GetSQLInt("SELECT COUNT(*) FROM Counters_evid CN WHERE " + where);
        QVERIFY(expected > 1);
        QCOMPARE(tree.Model()->RootNodeCount(), expected);
        TreeNode* first = tree.Model()->RootNode(0);
        QCOMPARE(first->Rec<TTablRec>().ALevel, qint16(0));
        const QString evidId = tree.Model()->OnGetText(*first, 0);
        const QString shownDate = tree.Model()->OnGetText(*first, dateColumn);
        // The date appears as DD.MM.YYYY; the percent signs are doubled for the format helper.
        QCOMPARE(shownDate, GetSQLStrFmt("SELECT DATE_FORMAT(evid_date, '%%d.%%m.%%Y') FROM Counters_evid "
                                         "WHERE evid_id = %s",
                                         {evidId}));
        // Column 6 shows the counter type's name, not its id.
        QCOMPARE(tree.Model()->OnGetText(*first, 6),
                 GetSQLStrFmt("SELECT CT.ctype_name FROM Counters_evid CN JOIN Counter_types CT ON "
                              "CT.ctype_id = CN.ctype_id WHERE evid_id = %s",
                              {evidId}));

        // Backgrounds: odd rows by position, the sorted column, then the selected row.
        TreeNode* second = tree.Model()->RootNode(1);
        // The first row gets the light grey of odd rows; the second keeps the default.
        QCOMPARE(TableCellBackground(&tree, *first, 3), QColor(248, 248, 248));
        QCOMPARE(TableCellBackground(&tree, *second, 3), QColor());
        tree.SortTree(3, Qt::AscendingOrder);
        // After sorting, a cell of the sorted column gets its own shade.
        QCOMPARE(TableCellBackground(&tree, *tree.Model()->RootNode(1), 3), QColor(246, 246, 246));
        tree.SetFocusedCell(tree.Model()->RootNode(1), 2);
        // Selection overrides both, giving the blue of the focused row.
        QCOMPARE(TableCellBackground(&tree, *tree.Model()->RootNode(1), 3), QColor(151, 183, 236));
    }
};

QTEST_MAIN(TestInspector)
#include "TestInspector.moc"
