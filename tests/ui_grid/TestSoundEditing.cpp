/*
 * Drives the grid's cell editors end to end. Each test builds a TestGrid and supplies editorFor,
 * so focusing a cell creates the editor under test. It then types real key events into the focused
 * control and leaves the cell. Finally it checks the fixture's log of written texts, the record
 * itself, and the messages captured by MessageSeam. The data-driven editing test covers numbers,
 * dates, limited texts and lists under the Russian and C locales; the other two check the editor's
 * Modified state and a memo box in tall rows. init resets the value-list cache and MessageSeam
 * before every test, and cleanup restores the default locale, which tests change for the whole
 * process.
 */
#include "GridFixture.h"
#include "MessageSeam.h"
#include "VSTComboBox.h"
#include "VSTMemoBox.h"
#include "ValueListCache.h"

#include <QLocale>

namespace {

// What a row expects to be written: nothing at all, or this text.
const QString NothingWritten = QStringLiteral("(nothing)");

QLocale LocaleNamed(const QString& name) {
    // Only "C" selects the C locale; every other name, "ru" included, gives Russian (Russia),
    // whose decimal separator is a comma.
    return name == QLatin1String("C") ? QLocale::c() : QLocale(QLocale::Russian, QLocale::Russia);
}

// Presses keys on the focused control: "End", "Backspace" and "Home" are keys, anything else is
// typed character by character.
void Keys(const QStringList& keys) {
    // Key names are matched exactly. Anything else, even a single digit, goes through
    // TestGrid::Type, which sends one event per character to the focused widget.
    for (const QString& k : keys) {
        if (k == QLatin1String("End"))
            TestGrid::Press(Qt::Key_End);
        else if (k == QLatin1String("Home"))
            TestGrid::Press(Qt::Key_Home);
        else if (k == QLatin1String("Backspace"))
            TestGrid::Press(Qt::Key_Backspace);
        else
            TestGrid::Type(k);
    }
}

// The text a control shows.
QString Shown(QWidget* control) {
    // The control type decides what is read. Line edits give displayText(), so a date mask shows
    // its placeholders; lists give their current text and memos their plain text. Any other
    // control reads as empty.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->displayText();
    if (auto* list = qobject_cast<TVSTComboBox*>(control))
        return list->currentText();
    if (auto* memo = qobject_cast<TVSTMemoBox*>(control))
        return memo->toPlainText();
    return {};
}

} // namespace

// A cell is written only when the user changed it, with a value the kind can take: values cross
// between the records and the editors in one form whatever the locale, empty numbers stay empty,
// dates that are not dates are refused with a message, stored texts are never cut.
class TestSoundEditing : public QObject {
    Q_OBJECT
private:
    // The default locale at the start of the run, put back after every test by cleanup().
    QLocale savedLocale;

private slots:
    void initTestCase() { savedLocale = QLocale(); }
    void cleanup() { QLocale::setDefault(savedLocale); }
    void init() {
        ClearValueLists();
        // List 61 is what kind 61 in the rows below looks up; its first entry has an empty key and
        // text, and key 9 is not in it.
        StoreValueList(61, {{QString(), QString()}, {"1", "Кирпич"}, {"2", "Панель"}});
        // Runs before each test, so history() below reflects only the current test's messages.
        MessageSeam::reset();
    }

    void editing_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("leaveBy"); // Return, Down or Outside
        // written is the exact text OnNewText must receive, or NothingWritten when the cell must
        // not be written at all; message is the expected error text, empty for none.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");

        const QStringList none;
        // Numbers shown in the locale's form, written back only when typed.
        QTest::newRow("ru: stored decimal untouched, Down")
            << "ru" << 4 << "563.73" << 2 << 0.0 << 1e6 << 0 << "563,73" << none << "Down" << NothingWritten
            << "";
        QTest::newRow("C: stored decimal untouched, Down")
            << "C" << 4 << "563.73" << 2 << 0.0 << 1e6 << 0 << "563.73" << none << "Down" << NothingWritten
            << "";
        QTest::newRow("ru: stored decimal untouched, Return")
            << "ru" << 4 << "6188.99" << 2 << 0.0 << 1e6 << 0 << "6188,99" << none << "Return"
            << NothingWritten << "";
        QTest::newRow("ru: stored decimal untouched, focus elsewhere")
            << "ru" << 4 << "6188.99" << 2 << 0.0 << 1e6 << 0 << "6188,99" << none << "Outside"
            << NothingWritten << "";
        // Minimum and maximum both 0 give no range here, and the stored 12.345 is shown with all
        // three decimals though the scale is 2.
        QTest::newRow("ru: more decimals than the scale shown as stored")
            << "ru" << 4 << "12.345" << 2 << 0.0 << 0.0 << 0 << "12,345" << none << "Return" << NothingWritten
            << "";
        QTest::newRow("ru: empty number stays empty")
            << "ru" << 4 << "" << 2 << 0.0 << 1e6 << 0 << "" << none << "Down" << NothingWritten << "";
        // An empty year with minimum 1900 stays empty rather than being shown or written as 1900.
        QTest::newRow("ru: empty year is not raised to the minimum")
            << "ru" << 3 << "" << 0 << 1900.0 << 2100.0 << 0 << "" << none << "Outside" << NothingWritten
            << "";
        // Typed text is written in the point form, whichever separator was typed and whichever the
        // locale shows.
        QTest::newRow("ru: typed with comma")
            << "ru" << 4 << "563.73" << 2 << 0.0 << 1e6 << 0 << "563,73" << QStringList{"1,5"} << "Down"
            << "1.5"
            << "";
        QTest::newRow("ru: typed with point")
            << "ru" << 4 << "" << 2 << 0.0 << 1e6 << 0 << "" << QStringList{"1234.5"} << "Return"
            << "1234.5"
            << "";
        QTest::newRow("C: typed with point")
            << "C" << 4 << "1" << 2 << 0.0 << 1e6 << 0 << "1" << QStringList{"2.25"} << "Return"
            << "2.25"
            << "";
        // 7,126 is rounded to two decimals, 7.13; with minimum and maximum both 0, nothing clamps
        // it.
        QTest::newRow("ru: typed rounded to the scale")
            << "ru" << 4 << "1" << 2 << 0.0 << 0.0 << 0 << "1" << QStringList{"7,126"} << "Return"
            << "7.13"
            << "";
        QTest::newRow("ru: emptied by the user")
            << "ru" << 4 << "5.5" << 2 << 0.0 << 1e6 << 0 << "5,5" << QStringList{"Backspace"} << "Down"
            << ""
            << "";
        // 1850 is below the minimum 1900 and is written as 1900. In the next row, 250,5 is above
        // 100 and becomes 100, with no decimal part.
        QTest::newRow("ru: typed below the minimum is clamped")
            << "ru" << 3 << "1990" << 0 << 1900.0 << 2100.0 << 0 << "1990" << QStringList{"1850"} << "Return"
            << "1900"
            << "";
        QTest::newRow("ru: typed above the maximum is clamped")
            << "ru" << 4 << "" << 1 << 0.0 << 100.0 << 0 << "" << QStringList{"250,5"} << "Return"
            << "100"
            << "";
        // Letters are rejected as they are typed, so the value never changes and no message
        // appears. A lone minus does get into the box, but it is refused on leaving with an error.
        QTest::newRow("ru: letters are not taken") << "ru" << 4 << "3" << 2 << 0.0 << 0.0 << 0 << "3"
                                                   << QStringList{"abc"} << "Return" << NothingWritten << "";
        QTest::newRow("ru: a lone minus is refused")
            << "ru" << 4 << "3" << 2 << 0.0 << 0.0 << 0 << "3" << QStringList{"-"} << "Return"
            << NothingWritten << "Неверное число: -";
        // Dates.
        QTest::newRow("date untouched") << "ru" << 6 << "01.02.2023" << 0 << 0.0 << 0.0 << 0 << "01.02.2023"
                                        << none << "Down" << NothingWritten << "";
        // An empty date shows the input mask's placeholders and is still not written.
        QTest::newRow("empty date untouched") << "ru" << 6 << "" << 0 << 0.0 << 0.0 << 0 << "__.__.____"
                                              << none << "Down" << NothingWritten << "";
        // Digits fill the mask in order: 05062024 becomes 05.06.2024.
        QTest::newRow("date typed") << "ru" << 6 << "" << 0 << 0.0 << 0.0 << 0 << "__.__.____"
                                    << QStringList{"05062024"} << "Return"
                                    << "05.06.2024"
                                    << "";
        // February 31 fits the mask but is not a date: the cell keeps its value, and the error
        // quotes the text as shown.
        QTest::newRow("date that does not exist")
            << "ru" << 6 << "01.02.2023" << 0 << 0.0 << 0.0 << 0 << "01.02.2023" << QStringList{"31022021"}
            << "Return" << NothingWritten << "Неверная дата: 31.02.2021";
        // Three digits leave the mask partly filled. Leaving by Down or by focusing elsewhere both
        // refuse it and quote the text with its placeholders.
        QTest::newRow("date half typed, Down")
            << "ru" << 6 << "01.02.2023" << 0 << 0.0 << 0.0 << 0 << "01.02.2023" << QStringList{"120"}
            << "Down" << NothingWritten << "Неверная дата: 12.0_.____";
        QTest::newRow("date half typed, focus elsewhere")
            << "ru" << 6 << "01.02.2023" << 0 << 0.0 << 0.0 << 0 << "01.02.2023" << QStringList{"120"}
            << "Outside" << NothingWritten << "Неверная дата: 12.0_.____";
        // One Backspace empties the date, and the empty text is written as a real change.
        QTest::newRow("date emptied") << "ru" << 6 << "01.02.2023" << 0 << 0.0 << 0.0 << 0 << "01.02.2023"
                                      << QStringList{"Backspace"} << "Return"
                                      << ""
                                      << "";
        // Texts longer than the box's limit.
        QTest::newRow("long text untouched") << "ru" << 1 << "Длинное название" << 0 << 0.0 << 0.0 << 5
                                             << "Длинное название" << none << "Down" << NothingWritten << "";
        // The limit 5 does not cut a longer stored text: it is shown whole, and after one
        // character is deleted the 7-character rest is written. Only new typing is held to the
        // limit, as "Hel" from "Hello" with limit 3 shows.
        QTest::newRow("long text edited keeps its length")
            << "ru" << 1 << "abcdefgh" << 0 << 0.0 << 0.0 << 5 << "abcdefgh"
            << QStringList{"End", "Backspace"} << "Return"
            << "abcdefg"
            << "";
        QTest::newRow("typing stays within the limit")
            << "ru" << 1 << "" << 0 << 0.0 << 0.0 << 3 << "" << QStringList{"Hello"} << "Return"
            << "Hel"
            << "";
        // Lists.
        QTest::newRow("list with a key it lacks, untouched")
            << "ru" << 61 << "9" << 0 << 0.0 << 0.0 << 0 << "" << none << "Outside" << NothingWritten << "";
        // Like the list row above, whose key 9 is missing and so shows nothing, an empty yes/no
        // shows nothing and writes nothing when left untouched.
        QTest::newRow("yes/no untouched")
            << "ru" << 2 << "" << 0 << 0.0 << 0.0 << 0 << "" << none << "Down" << NothingWritten << "";
        // Choosing by typing 1 writes both value and text as 1, in the fixture's value|text form.
        QTest::newRow("yes/no chosen")
            << "ru" << 2 << "0" << 0 << 0.0 << 0.0 << 0 << "0" << QStringList{"1"} << "Down"
            << "1|1"
            << "";
    }
    void editing() {
        QFETCH(QString, locale);
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, maxLength);
        QFETCH(QString, shown);
        QFETCH(QStringList, keys);
        QFETCH(QString, leaveBy);
        QFETCH(QString, written);
        QFETCH(QString, message);

        QLocale::setDefault(LocaleNamed(locale));
        TestGrid grid(3);
        // Every focused cell gets an editor built from its record and this row's parameters; the
        // argument order puts maximum before minimum.
        grid.editorFor = [=](const TCell& cell, int) {
            return CreateVSTEditor(vtInsp, cell.value, cell.text, "DD.MM.YYYY", quint32(decimals), maximum,
                                   minimum, quint32(maxLength), quint32(kind));
        };
        // Only row 1, column 1 is under test, and its text is cleared so the editor sees just the
        // stored value.
        grid.Cell(1, 1) = {value, QString()};
        // Gives the expected error message its OK answer in advance.
        if (!message.isEmpty())
            MessageSeam::setNextAnswer(mrOk);
        QVERIFY(grid.Show());

        // Focusing opens the editor through the fixture's VSTFocusEdit hook.
        grid.Focus(1, 1);
        QVERIFY(grid.Control());
        // Any open drop-down of a list is closed before its shown text is read and keys are
        // pressed.
        if (auto* list = qobject_cast<TVSTComboBox*>(grid.Control()))
            list->hidePopup();
        QCOMPARE(Shown(grid.Control()), shown);
        Keys(keys);
        // Down moves to another row, Return ends the edit in place, and focusing the line edit
        // below takes focus out of the grid. Each way must end the editing of row 1.
        if (leaveBy == QLatin1String("Down"))
            grid.Press(Qt::Key_Down);
        else if (leaveBy == QLatin1String("Return"))
            grid.Press(Qt::Key_Return);
        else
            grid.outside->setFocus(Qt::MouseFocusReason);
        QVERIFY(!grid.tree->IsEditing() || grid.tree->EditNodeAt() != grid.Row(1));

        // The fixture logs each OnNewText call as row,column=text, so a write from cell (1, 1)
        // appears as "1,1=" plus the text.
        if (written == NothingWritten) {
            QCOMPARE(grid.log, QStringList());
            QCOMPARE(grid.Cell(1, 1).value, value);
        } else {
            QCOMPARE(grid.log, QStringList{"1,1=" + written});
        }
        if (message.isEmpty()) {
            // Lets any deferred message run before checking that none was shown.
            QCoreApplication::processEvents();
            QCOMPARE(MessageSeam::history().size(), 0);
        } else {
            // Shown once the editor is gone, not from inside the focus change that closed it.
            QTRY_COMPARE(MessageSeam::history().size(), 1);
            QCOMPARE(MessageSeam::history().first().text, message);
            QCOMPARE(MessageSeam::history().first().kind, mtError);
        }
    }

    // Modified compares with what the control held when it was prepared: setting the same content
    // again, or typing and then undoing, is no change.
    void modifiedComparesContent() {
        // Russian locale, so the stored 563.73 appears as 563,73 in the box.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TestGrid grid(2);
        grid.editorFor = [](const TCell& cell, int) {
            // Kind 4 with two decimals and no range or length limit, as in the number rows of
            // editing_data.
            return CreateVSTEditor(vtInsp, cell.value, cell.text, "", 2, 0, 0, 0, 4);
        };
        grid.Cell(0, 1) = {"563.73", QString()};
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        auto* box = qobject_cast<QLineEdit*>(grid.Control());
        QVERIFY(box);
        TVSTCustomEditor* editor = grid.tree->ActiveEditor();
        QVERIFY(!editor->Modified());
        // Setting the same text again leaves Modified false, and EndEditText still gives the
        // stored point form.
        box->setText(box->text());
        QVERIFY(!editor->Modified());
        QCOMPARE(editor->EndEditText(), QStringLiteral("563.73"));
        grid.Press(Qt::Key_End);
        grid.Type("9");
        QVERIFY(editor->Modified());
        // Removing the typed 9 restores the prepared text, so Modified turns false again and
        // Return writes nothing.
        grid.Press(Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("563,73"));
        QVERIFY(!editor->Modified());
        grid.Press(Qt::Key_Return);
        QCOMPARE(grid.log, QStringList());
    }

    // A tall row's text box shows a long stored text whole.
    void memoShowsLongTextWhole() {
        TestGrid grid(2);
        // Tall rows make the grid use a memo box for text cells.
        grid.MakeRowsTall();
        // The editor gets a limit of 5, shorter than the stored text, yet the memo must show and
        // keep the text whole.
        grid.editorFor = [](const TCell& cell, int) { return CreateTextEditor(vtInsp, cell.value, 5); };
        grid.Cell(0, 1) = {"Длинный текст примечания", QString()};
        QVERIFY(grid.Show());
        grid.Focus(0, 1);
        auto* memo = qobject_cast<TVSTMemoBox*>(grid.Control());
        QVERIFY(memo);
        QCOMPARE(memo->toPlainText(), QStringLiteral("Длинный текст примечания"));
        grid.Press(Qt::Key_Return);
        QCOMPARE(grid.log, QStringList());
        QCOMPARE(grid.Cell(0, 1).value, QStringLiteral("Длинный текст примечания"));
    }
};

QTEST_MAIN(TestSoundEditing)
#include "TestSoundEditing.moc"
