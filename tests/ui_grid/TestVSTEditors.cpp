/*
 * Drives the grid's in-place cell editors with keys, wheel events and mouse clicks, then checks
 * what each editor kind writes. Each test builds a TestGrid and installs a factory through
 * UseEditor so that every cell gets an editor from CreateVSTEditor. It then shows the grid,
 * focuses or opens a cell and inspects grid.log, the cell's value and text, and the tree's editing
 * and focus state. Log entries read "row,column=text", and list-like kinds write "key|text". init
 * resets the shared value lists, organization picker and message seam before every test, and the
 * whole suite runs with the Russian locale as the default.
 */
#include "CommandDispatcher.h"
#include "Errors.h"
#include "GridFixture.h"
#include "MessageSeam.h"
#include "NumberText.h"
#include "VSTComboBox.h"
#include "VSTLookupBox.h"
#include "VSTMemoBox.h"
#include "VSTNumberBox.h"
#include "ValueListCache.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

// Registers TVSTType with the meta-type system so navigation_data can use it as a QTest column and
// navigation can QFETCH it.
Q_DECLARE_METATYPE(TVSTType)

namespace {

// Bundles the arguments passed to CreateVSTEditor. Brace initializers elsewhere must follow this
// field order, which puts maximum before minimum, while the editKinds data columns list minimum
// first.
struct EditorSpec {
    TVSTType mode = vtTabl;
    // Selects the editor: the data rows use 1 for text, 2 for a yes/no list, 3 for integer, 4 for
    // decimal, 6 for date, 10 for organization, 11 for look-up and 61 for a stored value list; 0,
    // 5, 60 and 101 give no editor.
    quint32 kind = 1;
    QString format;
    quint32 decimals = 0;
    // With both limits left at 0, the decimal row typed as "1234,5" is still logged as "1234.5",
    // so a 0..0 range does not clamp the value there.
    double maximum = 0;
    double minimum = 0;
    quint32 maxLength = 0;
};

// Every cell of the grid gets an editor of this kind holding the cell's value and text.
void UseEditor(TestGrid& grid, const EditorSpec& spec) {
    // Captures the spec by value so the factory stays usable after the caller's spec is gone. The
    // second argument is ignored, so every column of every row gets the same kind of editor.
    grid.editorFor = [spec](const TCell& cell, int) {
        return CreateVSTEditor(spec.mode, cell.value, cell.text, spec.format, spec.decimals, spec.maximum,
                               spec.minimum, spec.maxLength, spec.kind);
    };
}

// An editor closed without the user changing its control writes nothing.
const QString NothingWritten = QStringLiteral("(nothing)");

// Yields false for a null control and for any control that is not a combo box, which ends the
// Return loop in editKinds.
bool ListOpen(QWidget* control) {
    auto* list = qobject_cast<TVSTComboBox*>(control);
    return list && list->IsListOpen();
}

// Builds a wheel event at the target's centre with a vertical angle delta and no pixel delta; -120
// is one notch toward the user.
void Wheel(QWidget* target, int delta) {
    const QPoint local = target->rect().center();
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously and straight to the target, so the scroll bar can be
    // checked on the next line.
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// The in-place editor on a real grid, driven with keys as a user would.
class TestVSTEditors : public QObject {
    Q_OBJECT
private:
    // Default locale in force before the suite, restored in cleanupTestCase so later suites in the
    // same process see it unchanged.
    QLocale savedLocale;

private slots:
    void initTestCase() {
        // The program runs in the Russian locale: decimal comma.
        savedLocale = QLocale();
        // The decimal rows type "7,25" and expect "7.25" in the log, which relies on this comma
        // locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void cleanupTestCase() { QLocale::setDefault(savedLocale); }
    // Runs before every test function and every data row, so no state carries over from one case
    // to the next.
    void init() {
        ClearValueLists();
        // List 61 holds an empty first entry plus three items, which is why its open list shows 4
        // visible items. Kind 62 has no stored list, which the "value list never loaded" row
        // relies on.
        StoreValueList(61, {{QString(), QString()}, {"1", "Кирпич"}, {"2", "Панель"}, {"3", "Монолит"}});
        // Drops any picker installed by an earlier test; those lambdas capture that test's local
        // variables by reference and would dangle if left in place.
        SetVSTOrgPicker(nullptr);
        // Clears the message history whose size refusedTextLeavesLaterEditsWorking counts from
        // zero.
        MessageSeam::reset();
    }

    // Each kind: typing then Esc leaves the cell alone; typing then Enter gives the cell its text, and
    // Enter on an untouched control writes nothing.
    void editKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        // Text that is typed replaces the cell's existing value "abc" completely rather than being
        // appended to it.
        QTest::newRow("text replaces") << 1 << "abc"
                                       << ""
                                       << "" << 0 << 0.0 << 0.0 << 0 << "Hello"
                                       << "Hello";
        // A max length of 3 cuts the typed "Hello" down to "Hel".
        QTest::newRow("text keeps max length") << 1 << ""
                                               << ""
                                               << "" << 0 << 0.0 << 0.0 << 3 << "Hello"
                                               << "Hel";
        // List kinds log "key|text"; here typing "1" logs key 1 with shown text 1.
        QTest::newRow("yes/no list") << 2 << "0"
                                     << ""
                                     << "" << 0 << 0.0 << 0.0 << 0 << "1"
                                     << "1|1";
        QTest::newRow("integer") << 3 << "12"
                                 << ""
                                 << "" << 0 << 0.0 << 99999.0 << 0 << "345"
                                 << "345";
        // A non-numeric starting value does not stop the integer box from taking a typed "0".
        QTest::newRow("integer over text that is no number") << 3 << "abc"
                                                             << ""
                                                             << "" << 0 << 0.0 << 0.0 << 0 << "0"
                                                             << "0";
        QTest::newRow("decimal typed") << 4 << "12.5"
                                       << ""
                                       << "" << 3 << 0.0 << 99999.0 << 0 << "7,25"
                                       << "7.25";
        QTest::newRow("decimal typed, no group separator") << 4 << "1"
                                                           << ""
                                                           << "" << 3 << 0.0 << 0.0 << 0 << "1234,5"
                                                           << "1234.5";
        // With a range of 1..10, typing "-5" is raised to the minimum, and the log shows "1".
        QTest::newRow("decimal typed below minimum is raised") << 4 << "5"
                                                               << ""
                                                               << "" << 2 << 1.0 << 10.0 << 0 << "-5"
                                                               << "1";
        // Only digits are typed; the editor inserts the separators, so "05062024" becomes
        // "05.06.2024".
        QTest::newRow("date typed into empty box") << 6 << ""
                                                   << ""
                                                   << "" << 0 << 0.0 << 0.0 << 0 << "05062024"
                                                   << "05.06.2024";
        QTest::newRow("date kept") << 6 << "01.02.2023"
                                   << ""
                                   << "" << 0 << 0.0 << 0.0 << 0 << "" << NothingWritten;
        // The stored ISO-style value is reformatted into the given DD.MM.YYYY format; the typed
        // digits then replace it.
        QTest::newRow("date retyped in own format") << 6 << "2023-02-01"
                                                    << ""
                                                    << "DD.MM.YYYY" << 0 << 0.0 << 0.0 << 0 << "03022023"
                                                    << "03.02.2023";
        QTest::newRow("empty date stays empty") << 6 << ""
                                                << ""
                                                << "" << 0 << 0.0 << 0.0 << 0 << "" << NothingWritten;
        QTest::newRow("organization kept") << 10 << "7701234567"
                                           << "ООО Ромашка"
                                           << "" << 0 << 0.0 << 0.0 << 0 << "" << NothingWritten;
        // Letters typed into a look-up box change nothing, so Enter writes nothing.
        QTest::newRow("look-up swallows letters") << 11 << "5"
                                                  << "Пятый"
                                                  << "" << 0 << 0.0 << 0.0 << 0 << "aЯz" << NothingWritten;
        // Typing "П" selects "Панель", and the log shows its key 2 together with its text.
        QTest::newRow("value list") << 61 << "1"
                                    << "Кирпич"
                                    << "" << 0 << 0.0 << 0.0 << 0 << "П"
                                    << "2|Панель";
        QTest::newRow("value list never loaded") << 62 << "1"
                                                 << ""
                                                 << "" << 0 << 0.0 << 0.0 << 0 << "" << NothingWritten;
    }
    // Runs two passes on the same cell. First, typing and then Esc must leave the log empty and
    // the value unchanged, and give the focus back to the tree. Second, EditNode reopens the
    // editor, the same keys are typed, and Enter must commit exactly one entry or none.
    void editKinds() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        TestGrid grid(3);
        // The fetched minimum and maximum are passed in the struct's order, maximum first.
        UseEditor(grid,
                  {vtTabl, quint32(kind), format, quint32(decimals), maximum, minimum, quint32(maxLength)});
        grid.Cell(1, 2) = {value, text};
        QVERIFY(grid.Show());

        // Focusing an editable cell opens its editor, which Control then returns.
        grid.Focus(1, 2);
        QVERIFY(grid.Control());
        QVERIFY(grid.Control()->isVisible());
        if (!typed.isEmpty())
            grid.Type(typed);
        grid.Press(Qt::Key_Escape); // cancels the edit, also while a list is open
        QVERIFY(!grid.tree->IsEditing());
        QVERIFY(grid.log.isEmpty());
        QCOMPARE(grid.Cell(1, 2).value, value);
        QVERIFY(grid.tree->hasFocus());

        QVERIFY(grid.tree->EditNode(grid.Row(1), 2));
        if (!typed.isEmpty())
            grid.Type(typed);
        // A Return while a list is open only takes the highlighted item, so the loop repeats until
        // the list is closed and the next Return can commit.
        while (ListOpen(grid.Control()))
            grid.Press(Qt::Key_Return); // the item is taken, the editor stays
        QVERIFY(grid.Control());
        grid.Press(Qt::Key_Return);
        QVERIFY(!grid.tree->IsEditing());
        // The NothingWritten marker maps to an empty log; any other value becomes a single "1,2="
        // entry.
        QCOMPARE(grid.log, expected == NothingWritten ? QStringList() : QStringList{"1,2=" + expected});
        QVERIFY(grid.tree->hasFocus());
        QCOMPARE(grid.tree->FocusedNode(), grid.Row(1));
    }

    // Navigation keys while editing: at the edges nothing happens, elsewhere the edit ends and the
    // focus moves, where the grid opens the next editor.
    void navigation_data() {
        QTest::addColumn<TVSTType>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("logged");
        // A negative row means the edit ended without a new editor opening.
        QTest::addColumn<int>("editRow"); // −1: no editor afterwards
        QTest::addColumn<int>("editColumn");
        const int none = Qt::NoModifier;
        // Row 3 and column 3 are hidden: row 2 is the last visible row, column 2 the last visible column.
        QTest::newRow("Up on first row") << vtTabl << 3 << 0 << 1 << int(Qt::Key_Up) << none << ""
                                         << "" << 0 << 1;
        // With row 3 hidden, row 2 is the bottom edge, so Down neither moves the focus nor ends
        // the edit.
        QTest::newRow("Down on last visible row") << vtTabl << 3 << 2 << 1 << int(Qt::Key_Down) << none << ""
                                                  << "" << 2 << 1;
        QTest::newRow("Down moves") << vtTabl << 3 << 0 << 1 << int(Qt::Key_Down) << none << "7"
                                    << "0,1=7" << 1 << 1;
        // In inspector mode, Up still moves to the row above and commits the typed text first.
        QTest::newRow("Up moves") << vtInsp << 3 << 2 << 2 << int(Qt::Key_Up) << none << "7"
                                  << "2,2=7" << 1 << 2;
        // Shift+Down in a text box stays inside the control and does not move the focus.
        QTest::newRow("Shift+Down left to the control")
            << vtTabl << 1 << 0 << 1 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << ""
            << "" << 0 << 1;
        QTest::newRow("Right on last visible column")
            << vtTabl << 3 << 1 << 2 << int(Qt::Key_Right) << none << ""
            << "" << 1 << 2;
        QTest::newRow("Right moves") << vtTabl << 3 << 1 << 1 << int(Qt::Key_Right) << none << "7"
                                     << "1,1=7" << 1 << 2;
        // Left from column 1 commits the text and moves the focus to column 0, where no editor
        // opens.
        QTest::newRow("Left to the name column") << vtTabl << 1 << 1 << 1 << int(Qt::Key_Left) << none << "7"
                                                 << "1,1=7" << -1 << 0;
        // Moving away from a cell whose control was never changed opens the next editor but logs
        // nothing.
        QTest::newRow("Down from an untouched cell writes nothing")
            << vtTabl << 3 << 0 << 1 << int(Qt::Key_Down) << none << ""
            << "" << 1 << 1;
        // In inspector mode, Right and Left move the caret inside the control, not the cell focus.
        QTest::newRow("Right in the inspector moves the caret")
            << vtInsp << 1 << 1 << 1 << int(Qt::Key_Right) << none << ""
            << "" << 1 << 1;
        QTest::newRow("Left in the inspector moves the caret")
            << vtInsp << 3 << 1 << 2 << int(Qt::Key_Left) << none << ""
            << "" << 1 << 2;
    }
    // Presses one navigation key and then checks three things: the joined log, whether and where
    // an editor is open, and which cell has the focus.
    void navigation() {
        QFETCH(TVSTType, mode);
        QFETCH(int, kind);
        QFETCH(int, startRow);
        QFETCH(int, startColumn);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(QString, logged);
        QFETCH(int, editRow);
        QFETCH(int, editColumn);

        TestGrid grid(4);
        UseEditor(grid, {mode, quint32(kind), {}, 0, 0, 0, 0});
        // Hides row 3 and column 3 so that row 2 and column 2 become the visible edges tested by
        // the edge rows.
        grid.tree->SetHidden(grid.Row(3), true);
        grid.tree->setColumnHidden(3, true);
        QVERIFY(grid.Show());

        grid.Focus(startRow, startColumn);
        QVERIFY(grid.Control());
        // Taken before any typing, so that an editor left in place can be checked for still
        // holding its original value.
        const QString before = grid.Cell(startRow, startColumn).value;
        if (!typed.isEmpty())
            grid.Type(typed);
        grid.Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Joining the log with ';' lets one string column describe zero entries or several.
        QCOMPARE(grid.log.join(u';'), logged);
        if (editRow < 0) {
            QVERIFY(!grid.tree->IsEditing());
        } else {
            QVERIFY(grid.tree->IsEditing());
            QCOMPARE(grid.tree->EditNodeAt(), grid.Row(editRow));
            QCOMPARE(grid.tree->EditColumn(), editColumn);
            QVERIFY(grid.Control()->isVisible());
            if (editRow == startRow && editColumn == startColumn) // still the same editor, untouched
                QCOMPARE(grid.tree->ActiveEditor()->EndEditText(), before);
        }
        // When no editor remains, the focus is expected to stay on the starting row.
        QCOMPARE(grid.tree->FocusedNode(), grid.Row(editRow < 0 ? startRow : editRow));
        QCOMPARE(grid.tree->FocusedColumn(), editColumn);
    }

    // Enter while the list is open takes the item without committing; a second Enter then commits
    // it.
    void enterWithOpenListTakesTheItem() {
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, 61, {}, 0, 0, 0, 0});
        grid.Cell(0, 1) = {"1", "Кирпич"};
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        auto* list = qobject_cast<TVSTComboBox*>(grid.Control());
        QVERIFY(list);
        QVERIFY(list->IsListOpen()); // drops down by itself
        // The four visible items are the empty entry and the three stored in list 61 by init.
        QCOMPARE(list->maxVisibleItems(), 4);
        QCOMPARE(list->currentText(), QStringLiteral("Кирпич"));

        // Down goes to the popup's view, which moves the highlight from "Кирпич" to "Панель".
        QTest::keyClick(list->view(), Qt::Key_Down);
        // Return sent to the box while its list is open closes the list and sets the key to 2, but
        // writes nothing yet.
        QTest::keyClick(list, Qt::Key_Return); // reaches the box while its list is open
        QVERIFY(!list->IsListOpen());
        QVERIFY(grid.tree->IsEditing());
        QVERIFY(grid.log.isEmpty());
        QCOMPARE(list->Key(), QStringLiteral("2"));

        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(grid.log, QStringList{"0,1=2|Панель"});
        // The committed list item also updates the cell's text, not only its value.
        QCOMPARE(grid.Cell(0, 1).text, QStringLiteral("Панель"));
    }

    void modifiedEnterIsLeftToTheControl() {
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 0});
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        // Enter with Shift held is passed on to the control, so the edit stays open and nothing is
        // logged.
        grid.Press(Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(grid.tree->IsEditing());
        QVERIFY(grid.log.isEmpty());
    }

    void tallRowsGetAWrappingTextBox() {
        TestGrid grid(2);
        // With tall rows, kind 1 produces a memo box that wraps lines instead of a single-line
        // box.
        grid.MakeRowsTall();
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 5});
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        auto* memo = qobject_cast<TVSTMemoBox*>(grid.Control());
        QVERIFY(memo);
        QVERIFY(memo->lineWrapMode() != QPlainTextEdit::NoWrap);
        grid.Type("Hello world");
        grid.Press(Qt::Key_Return);
        // The max length of 5 still applies in the memo box, so "Hello world" commits as "Hello".
        QCOMPARE(grid.log, QStringList{"0,1=Hello"});
    }

    void kindsWithoutEditor_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
        QTest::newRow("60") << 60;
        QTest::newRow("101") << 101;
    }
    // For kinds with no editor, EditNode returns false, and no widget named "CellEditor" appears
    // under the viewport.
    void kindsWithoutEditor() {
        QFETCH(int, kind);
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, quint32(kind), {}, 0, 0, 0, 0});
        QVERIFY(grid.Show());
        QVERIFY(!grid.tree->EditNode(grid.Row(0), 1));
        QVERIFY(!grid.tree->IsEditing());
        QVERIFY(!grid.tree->viewport()->findChild<QWidget*>(QStringLiteral("CellEditor")));
    }

    void nonEditableCellGetsNoEditor() {
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 0});
        // Allows editing only in columns after 0 and only in rows whose index is not 1.
        grid.tree->Model()->OnEditing = [](const TreeNode& n, int c) { return c > 0 && n.Index() != 1; };
        QVERIFY(grid.Show());
        grid.Focus(1, 2);
        QVERIFY(!grid.tree->IsEditing());
        grid.Focus(0, 2);
        QVERIFY(grid.tree->IsEditing());
    }

    void dateEditorDefaultsItsFormat() {
        // Calls the factory directly with arguments in this order: mode, value, text, format,
        // decimals, maximum, minimum, max length, kind.
        auto date = CreateVSTEditor(vtInsp, "", "", "", 0, 0, 0, 0, 6);
        // A date editor with an empty format falls back to "DD/MM/YYYY"; other kinds keep the
        // empty format.
        QCOMPARE(date->EditFormat(), QStringLiteral("DD/MM/YYYY"));
        auto other = CreateVSTEditor(vtInsp, "", "", "", 0, 0, 0, 0, 1);
        QCOMPARE(other->EditFormat(), QString());
        // Traced by the checks below: the integer helper takes value "7", maximum 10 and minimum
        // 1, and yields kind 3 with 0 decimal places.
        auto integer = CreateIntEditor(vtTabl, "7", 10, 1);
        QCOMPARE(integer->ValueKind(), 3u);
        QCOMPARE(integer->DecPlaces(), 0u);
        QCOMPARE(integer->MaxValue(), 10.0);
        QCOMPARE(integer->MinValue(), 1.0);
    }

    // The wheel over an open number box or list scrolls the grid and leaves the value alone.
    void wheelScrollsTheGrid_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("unchanged");
        QTest::newRow("number box") << 3 << "1";
        QTest::newRow("list") << 61 << "1|Кирпич";
    }
    // The popup is closed first, because a wheel over an open list stays in the list, as the next
    // test checks.
    void wheelScrollsTheGrid() {
        QFETCH(int, kind);
        QFETCH(QString, unchanged);
        // A grid of 80 rows, which gives the vertical scroll bar room to move.
        TestGrid grid(80, 4, 500, 200);
        UseEditor(grid, {vtTabl, quint32(kind), {}, 0, 0, 0, 0});
        grid.Cell(0, 1) = {"1", "Кирпич"};
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        QVERIFY(grid.Control());
        if (auto* list = qobject_cast<TVSTComboBox*>(grid.Control()))
            list->hidePopup();
        QCOMPARE(grid.tree->verticalScrollBar()->value(), 0);

        Wheel(grid.Control(), -120);
        QVERIFY(grid.tree->verticalScrollBar()->value() > 0);
        QVERIFY(grid.tree->IsEditing());
        // A list editor's end text is "key|text", so the untouched list still reads "1|Кирпич".
        QCOMPARE(grid.tree->ActiveEditor()->EndEditText(), unchanged);
    }

    void wheelOverAnOpenListStaysInTheList() {
        TestGrid grid(80, 4, 500, 200);
        UseEditor(grid, {vtTabl, 61, {}, 0, 0, 0, 0});
        grid.Cell(0, 1) = {"1", "Кирпич"};
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        QVERIFY(ListOpen(grid.Control()));
        // With the popup open, the wheel neither scrolls the grid nor changes the selected key.
        Wheel(grid.Control(), -120);
        QCOMPARE(grid.tree->verticalScrollBar()->value(), 0);
        QCOMPARE(qobject_cast<TVSTComboBox*>(grid.Control())->Key(), QStringLiteral("1"));
    }

    // Checks the organization box's buttons. Space and the ellipsis button both call the picker
    // with the current value. A cancelled pick leaves the value alone, while a chosen one is added
    // as the last item and committed by Enter. The clear button empties both key and text.
    void organizationButtons() {
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, 10, {}, 0, 0, 0, 0});
        grid.Cell(0, 1) = {"7701234567", "ООО Ромашка"};
        grid.Cell(1, 1) = {"7701234567", "ООО Ромашка"};
        QStringList asked;
        bool choose = false;
        // The picker records each current value in asked, and while choose is false it reports a
        // cancel by returning false.
        SetVSTOrgPicker([&](const QString& current, QString& inn, QString& name) {
            asked << current;
            if (!choose)
                return false;
            inn = "500100732259";
            name = "ИП Петров";
            return true;
        });
        QVERIFY(grid.Show());

        grid.Focus(0, 1);
        auto* box = qobject_cast<TVSTLookupBox*>(grid.Control());
        QVERIFY(box);
        // The box lists an empty entry followed by the current organization's name.
        QCOMPARE(box->Items(), (QStringList{"", "ООО Ромашка"}));
        grid.Press(Qt::Key_Space); // picker cancelled
        QCOMPARE(asked, QStringList{"7701234567"});
        QCOMPARE(box->Value(), QStringLiteral("7701234567"));
        choose = true;
        QTest::mouseClick(box->EllipsisButton(), Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(box->Keys().last(), QStringLiteral("500100732259"));
        grid.Press(Qt::Key_Return);
        QCOMPARE(grid.log, QStringList{"0,1=500100732259|ИП Петров"});

        grid.Focus(1, 1);
        box = qobject_cast<TVSTLookupBox*>(grid.Control());
        // The second row gets a fresh editor, which must offer a clear button.
        QVERIFY(box && box->ClearButton());
        QTest::mouseClick(box->ClearButton(), Qt::LeftButton);
        grid.Press(Qt::Key_Return);
        // Clearing commits an empty key and empty text.
        QCOMPARE(grid.log.last(), QStringLiteral("1,1=|"));
        QCOMPARE(grid.Cell(1, 1).value, QString());
    }

    void lookupButtonDoesNothing() {
        TestGrid grid(1);
        UseEditor(grid, {vtTabl, 11, {}, 0, 0, 0, 0});
        grid.Cell(0, 1) = {"5", "Пятый"};
        bool asked = false;
        // The assignment sets the flag and returns true, so any call to the picker would show up.
        SetVSTOrgPicker([&](const QString&, QString&, QString&) { return asked = true; });
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        auto* box = qobject_cast<TVSTLookupBox*>(grid.Control());
        // A look-up box has no clear button, unlike the organization box.
        QVERIFY(box && !box->ClearButton());
        grid.Press(Qt::Key_Space);
        QVERIFY(!asked);
        grid.Type("7");
        grid.Press(Qt::Key_Return);
        QCOMPARE(grid.log, QStringList{"0,1=|7"}); // the typed text replaces the shown one; no item has it
    }

    void endCellEdit() {
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 0});
        QVERIFY(grid.Show());
        // EndCellEdit commits an open edit. With no editor open it does nothing; while the tree is
        // disabled it leaves the edit open; once re-enabled it commits.
        EndCellEdit(grid.tree); // no editor: nothing
        QVERIFY(grid.log.isEmpty());

        grid.Focus(0, 1);
        grid.Type("x");
        grid.tree->setEnabled(false);
        EndCellEdit(grid.tree); // a tree that cannot take the focus is left alone
        QVERIFY(grid.log.isEmpty());
        QVERIFY(grid.tree->IsEditing());
        grid.tree->setEnabled(true);
        EndCellEdit(grid.tree);
        QVERIFY(!grid.tree->IsEditing());
        QCOMPARE(grid.log, QStringList{"0,1=x"});
    }

    // A cell whose handler refuses the typed text by throwing, as a register's number column does
    // with a typo: the message is shown (as for any command), the cell keeps its value and the
    // editor stays open. After that the editor still closes, by Enter with a number or by Esc, and
    // a later edit of another cell is closed and taken.
    void refusedTextLeavesLaterEditsWorking() {
        TestGrid grid(3);
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 0});
        // Keeps the grid's original handler, so the wrapper can pass on text that parses as a
        // number.
        const auto takeText = grid.tree->Model()->OnNewText;
        grid.tree->Model()->OnNewText = [takeText](TreeNode& n, int c, const QString& text) {
            double number = 0;
            // Parse failure throws instead of writing, which leaves the cell's value and the
            // editor as they were.
            if (!ParseNumberText(text, number))
                throw EDomarixError(QStringLiteral("\"%1\" не является числом").arg(text));
            takeText(n, c, text);
        };
        QVERIFY(grid.Show());
        // Selects all, then types "12,5,", whose trailing comma fails to parse. The next message
        // answer is set to OK so the error box returns, and Return is pressed inside RunCommand,
        // which shows the error.
        const auto typeRefused = [&grid] {
            grid.Press(Qt::Key_A, Qt::ControlModifier);
            grid.Type("12,5,");
            MessageSeam::setNextAnswer(mrOk);
            // Where the program's event handling would catch it.
            RunCommand([] { TestGrid::Press(Qt::Key_Return); });
        };

        grid.Focus(1, 1);
        typeRefused();
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        QVERIFY(
            MessageSeam::history().last().text.startsWith(QStringLiteral("\"12,5,\" не является числом")));
        QVERIFY(grid.tree->IsEditing());
        // The refused text left the cell at its earlier value, "11" here.
        QCOMPARE(grid.Cell(1, 1).value, QStringLiteral("11"));
        // Removing the trailing comma leaves "12,5", which parses. The raw text, not a converted
        // number, is what gets logged.
        grid.Press(Qt::Key_Backspace);
        grid.Press(Qt::Key_Return);
        QVERIFY(!grid.tree->IsEditing());
        QCOMPARE(grid.log, QStringList{"1,1=12,5"});

        QVERIFY(grid.tree->EditNode(grid.Row(1), 2));
        typeRefused();
        QCOMPARE(MessageSeam::history().size(), 2);
        QVERIFY(grid.tree->IsEditing());
        // Esc closes an editor whose text was refused, and the cell keeps its value "12".
        grid.Press(Qt::Key_Escape);
        QVERIFY(!grid.tree->IsEditing());
        QCOMPARE(grid.Cell(1, 2).value, QStringLiteral("12"));

        grid.Focus(2, 3);
        grid.Press(Qt::Key_A, Qt::ControlModifier);
        grid.Type("7");
        grid.Press(Qt::Key_Return);
        QVERIFY(!grid.tree->IsEditing());
        QCOMPARE(grid.log, (QStringList{"1,1=12,5", "2,3=7"}));
        QCOMPARE(grid.Cell(2, 3).value, QStringLiteral("7"));
        // A successful edit of another cell adds no new message.
        QCOMPARE(MessageSeam::history().size(), 2);

        // The focus moves on from a refused text: the cell keeps its value, the next cell's editor
        // opens, the refusal is reported once the move is over, and that editor still works.
        grid.Focus(0, 2);
        // The focus then moves from this cell while its text "x" cannot be parsed.
        grid.Press(Qt::Key_A, Qt::ControlModifier);
        grid.Type("x");
        MessageSeam::setNextAnswer(mrOk);
        // Moving the focus commits the refused text, and the refusal is reported only after the
        // move, so the answer is queued beforehand.
        grid.Focus(0, 3);
        QCOMPARE(grid.tree->EditNodeAt(), grid.Row(0));
        QCOMPARE(grid.tree->EditColumn(), 3);
        QCOMPARE(grid.Cell(0, 2).value, QStringLiteral("2"));
        // QTRY_COMPARE keeps processing events until the message shows up, because it is reported
        // after Focus returns.
        QTRY_COMPARE(MessageSeam::history().size(), 3);
        QVERIFY(MessageSeam::history().last().text.startsWith(QStringLiteral("\"x\" не является числом")));
        grid.Press(Qt::Key_A, Qt::ControlModifier);
        grid.Type("4");
        grid.Press(Qt::Key_Return);
        QVERIFY(!grid.tree->IsEditing());
        QCOMPARE(grid.log, (QStringList{"1,1=12,5", "2,3=7", "0,3=4"}));
    }

    void leavingTheEditorCommits() {
        TestGrid grid(2);
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 0});
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        grid.Type("moved");
        // Moving the focus to a widget outside the tree commits the typed text and closes the
        // editor.
        grid.outside->setFocus(Qt::MouseFocusReason);
        QVERIFY(!grid.tree->IsEditing());
        QCOMPARE(grid.log, QStringList{"0,1=moved"});
        QVERIFY(grid.outside->hasFocus());
    }

    void deletingTheEditedRowClosesTheEditor() {
        TestGrid grid(3);
        UseEditor(grid, {vtTabl, 1, {}, 0, 0, 0, 0});
        QVERIFY(grid.Show());
        grid.Focus(1, 1);
        grid.Type("lost");
        // A QPointer becomes null once the control is destroyed, which is the evidence that the
        // editor was deleted.
        QPointer<QWidget> control = grid.Control();
        TreeNode* next = grid.Row(2);
        grid.tree->Model()->DeleteNode(grid.Row(1));
        // Flushes deleteLater requests so that the control's deletion is visible now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!control);
        // The text typed into the deleted row is dropped, not written.
        QVERIFY(grid.log.isEmpty());
        // The focus went to the next row, where the grid opened a fresh editor.
        QCOMPARE(grid.tree->FocusedNode(), next);
        QCOMPARE(grid.tree->EditNodeAt(), next);
        // Only one editor widget exists under the viewport, so the old one did not linger beside
        // the new one.
        QCOMPARE(grid.tree->viewport()->findChildren<QWidget*>(QStringLiteral("CellEditor")).size(), 1);

        // Clearing the tree between BeginUpdate and EndUpdate closes the open editor, and the log
        // stays empty.
        grid.tree->BeginUpdate(); // a reload drops the editor without a change
        grid.tree->Clear();
        QVERIFY(!grid.tree->IsEditing());
        grid.tree->EndUpdate();
        QVERIFY(grid.log.isEmpty());
    }
};

// Defined in this .cpp file, so the Q_OBJECT class needs its moc output included here.
QTEST_MAIN(TestVSTEditors)
#include "TestVSTEditors.moc"
