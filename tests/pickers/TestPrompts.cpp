/*
 * Drives the text prompt behind AskString and the month prompt behind AskMonth through their
 * widgets. Each test queues its actions with WhenModal before the blocking call and records what
 * the dialog showed into captured locals. The checks run once the call returns. Action enablement
 * is read only after CommandRules::instance().evaluate(). init clears the MessageSeam history, so
 * message counts cover a single test. Successive AskString calls show the same dialog object, and
 * each call refills it.
 */
#include "CommandRules.h"
#include "FormOnce.h"
#include "GetMonth.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "TypeText.h"
#include "eStrPrm.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The text and month prompts, driven as a user would.
class TestPrompts : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageSeam::reset(); }

    void askStringShowsCallAndReturnsTextAsTyped() {
        QString text = QStringLiteral("Старое");
        QString caption, label, selected;
        int maxLength = 0;
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            caption = f->windowTitle();
            label = f->lbText()->text();
            maxLength = f->edNote()->maxLength();
            // The old text is shown selected, so the typing below replaces it instead of appending
            // to it.
            selected = f->edNote()->selectedText();
            TypeText(f->edNote(), QStringLiteral("  Новый альбом "));
            CommandRules::instance().evaluate();
            QTest::keyClick(f->edNote(), Qt::Key_Return);
        });
        // The arguments after the text are the caption, the label, a maximum length of 200 and a
        // minimum length of 1.
        QVERIFY(AskString(text, QStringLiteral("Альбом"), QStringLiteral("Название альбома:"), 200, 1));
        QCOMPARE(caption, QStringLiteral("Альбом"));
        QCOMPARE(label, QStringLiteral("Название альбома:"));
        QCOMPARE(maxLength, 200);
        QCOMPARE(selected, QStringLiteral("Старое")); // typing replaced the selected old text
        // Blanks at both ends survive: the result is the text exactly as typed.
        QCOMPARE(text, QStringLiteral("  Новый альбом "));
    }

    void askStringMinimumLength_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("empty, minimum 1") << QString() << 1 << false;
        // The minimum counts blanks too, so one blank already meets a minimum of 1.
        QTest::newRow("one blank, minimum 1") << QStringLiteral(" ") << 1 << true;
        QTest::newRow("empty, minimum 0") << QString() << 0 << true;
        QTest::newRow("two of three") << QStringLiteral("ab") << 3 << false;
        QTest::newRow("three of three") << QStringLiteral("abc") << 3 << true;
    }
    void askStringMinimumLength() {
        QFETCH(QString, typed);
        QFETCH(int, minLength);
        QFETCH(bool, okEnabled);
        // The caller's text must come back as 'x' whenever OK stays disabled. enabled starts at
        // the opposite of the expectation, so an action that never runs fails the check.
        QString text = QStringLiteral("x");
        bool enabled = !okEnabled;
        bool closedByEnter = false;
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            f->edNote()->clear();
            TypeText(f->edNote(), typed);
            CommandRules::instance().evaluate();
            // Both the OK button and the OK action must follow the minimum length.
            enabled = f->btnOK()->isEnabled() && f->actOK()->isEnabled();
            // Return must close the dialog exactly when OK is enabled.
            QTest::keyClick(f->edNote(), Qt::Key_Return);
            closedByEnter = !f->isVisible();
        });
        const bool ok =
            AskString(text, QStringLiteral("Примечание"), QStringLiteral("Текст:"), 160, minLength);
        QCOMPARE(enabled, okEnabled);
        QCOMPARE(closedByEnter, okEnabled);
        QCOMPARE(ok, okEnabled);
        QCOMPARE(text, okEnabled ? typed : QStringLiteral("x"));
    }

    void askStringCancelLeavesText_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("Cancel button") << false;
    }
    void askStringCancelLeavesText() {
        QFETCH(bool, byEscape);
        QString text = QStringLiteral("как было");
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            TypeText(f->edNote(), QStringLiteral("другое"));
            // Esc and the Cancel button must both close the dialog and leave the caller's text as
            // it was.
            if (byEscape)
                QTest::keyClick(f->edNote(), Qt::Key_Escape);
            else
                QTest::mouseClick(f->btnCancel(), Qt::LeftButton);
            QVERIFY(!f->isVisible());
        });
        QVERIFY(!AskString(text, QStringLiteral("Альбом"), QStringLiteral("Название:"), 200, 1));
        QCOMPARE(text, QStringLiteral("как было"));
    }

    void askStringReusesOneDialogAndRefillsIt() {
        TeStrPrmForm* first = nullptr;
        QString text = QStringLiteral("первый");
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            first = f;
            TypeText(f->edNote(), QStringLiteral("набранный"));
            // The dialog is rejected with typed text still in the box, so the second call must
            // show its own text instead.
            f->reject();
        });
        AskString(text, QStringLiteral("Альбом"), QStringLiteral("Название альбома:"), 200, 1);

        TeStrPrmForm* second = nullptr;
        QString caption, label, shown;
        int maxLength = 0;
        text = QStringLiteral("второй");
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            second = f;
            caption = f->windowTitle();
            label = f->lbText()->text();
            shown = f->edNote()->text();
            maxLength = f->edNote()->maxLength();
            CommandRules::instance().evaluate();
            QTest::mouseClick(f->btnOK(), Qt::LeftButton);
        });
        // The second call changes the caption, the label and the limit, and allows an empty text;
        // each of these must replace what the first call set.
        QVERIFY(AskString(text, QStringLiteral("Примечание (на 2024 год)"),
                          QStringLiteral("При отсутствии фактов, выводить текст:"), 160, 0));
        QVERIFY(first);
        QCOMPARE(second, first);
        QCOMPARE(caption, QStringLiteral("Примечание (на 2024 год)"));
        QCOMPARE(label, QStringLiteral("При отсутствии фактов, выводить текст:"));
        // The box shows the text given to this call, not what was typed before.
        QCOMPARE(shown, QStringLiteral("второй"));
        QCOMPARE(maxLength, 160);
        QCOMPARE(text, QStringLiteral("второй"));
    }

    // A given text longer than the limit is shown and returned whole; typing stops at the limit,
    // or never with limit 0.
    void askStringNeverCutsTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // A 16-character text over a limit of 5 is shown and returned whole.
        QTest::newRow("longer than the limit, untouched") << "Длинное название" << 5 << ""
                                                          << "Длинное название";
        // Since the text is already over the limit, the box refuses one more letter.
        QTest::newRow("longer than the limit, one more letter refused") << "Длинное название" << 5 << "ы"
                                                                        << "Длинное название";
        // 'аб' plus 'вгдеж' stops at five letters, giving 'абвгд'.
        QTest::newRow("short text, typing stops at the limit") << "аб" << 5 << "вгдеж"
                                                               << "абвгд";
        // With limit 0, a 300-letter text still takes one more letter.
        QTest::newRow("no limit") << QString(300, u'я') << 0 << "ю" << QString(300, u'я') + "ю";
    }
    void askStringNeverCutsTheText() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        const QString given = text;
        QString shown;
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            shown = f->edNote()->text();
            // The cursor goes to the end without selecting, so typing appends to the shown text
            // rather than replacing the selection.
            f->edNote()->end(false);
            TypeText(f->edNote(), typed);
            CommandRules::instance().evaluate();
            QTest::keyClick(f->edNote(), Qt::Key_Return);
        });
        QVERIFY(AskString(text, QStringLiteral("Примечание"), QStringLiteral("Текст:"), limit, 0));
        QCOMPARE(shown, given);
        QCOMPARE(text, result);
    }

    void askMonthOkReturnsBoxValue() {
        QDateTime date(QDate(2024, 5, 15), QTime(0, 0));
        QString caption, shown, after;
        WhenModal<TGetMonthForm>([&](TGetMonthForm* f) {
            caption = f->windowTitle();
            shown = f->edDate()->text();
            // With the month section current, Up steps the month by one, and the day of the month
            // is kept in the result.
            f->edDate()->setCurrentSection(QDateTimeEdit::MonthSection);
            QTest::keyClick(f->edDate(), Qt::Key_Up);
            after = f->edDate()->text();
            CommandRules::instance().evaluate();
            QTest::keyClick(f->edDate(), Qt::Key_Return);
        });
        QVERIFY(AskMonth(date));
        QCOMPARE(caption, QStringLiteral("Выбор месяца"));
        // The box shows the month and year only, in the form 'MM/yyyy'.
        QCOMPARE(shown, QStringLiteral("05/2024"));
        QCOMPARE(after, QStringLiteral("06/2024"));
        QCOMPARE(date, QDateTime(QDate(2024, 6, 15), QTime(0, 0)));
    }

    void askMonthCancelLeavesDate() {
        const QDateTime given(QDate(2023, 1, 31), QTime(0, 0));
        QDateTime date = given;
        WhenModal<TGetMonthForm>([&](TGetMonthForm* f) {
            f->edDate()->setCurrentSection(QDateTimeEdit::MonthSection);
            QTest::keyClick(f->edDate(), Qt::Key_Up);
            QTest::keyClick(f->edDate(), Qt::Key_Escape);
        });
        // Esc discards the month stepped with Up: the call returns false and the date stays as
        // given.
        QVERIFY(!AskMonth(date));
        QCOMPARE(date, given);
    }

    void askMonthRefusesEmptyBox() {
        QDateTime date; // no date: the box is empty
        bool okEnabled = true;
        bool openAfterOK = false;
        QString shown = QStringLiteral("?");
        WhenModal<TGetMonthForm>([&](TGetMonthForm* f) {
            shown = f->edDate()->text().trimmed();
            // The enabling rule keeps OK disabled while the box is empty.
            CommandRules::instance().evaluate();
            okEnabled = f->actOK()->isEnabled();
            // OK pressed before the enabling rule caught up with the box
            MessageSeam::setNextAnswer(mrOk);
            // Enabling OK by hand lets the trigger reach the dialog's own check, and the queued
            // mrOk answers the error message that check shows.
            f->actOK()->setEnabled(true);
            f->actOK()->trigger();
            // After the error the dialog stays open, so the action rejects it here.
            openAfterOK = f->isVisible();
            f->reject();
        });
        QVERIFY(!AskMonth(date));
        QCOMPARE(shown, QString());
        QVERIFY(!okEnabled);
        QVERIFY(openAfterOK);
        QVERIFY(!date.isValid());
        QCOMPARE(MessageSeam::history().size(), 1);
        const MessageSeam::Message& m = MessageSeam::history().first();
        QCOMPARE(m.text, QStringLiteral("Не указан месяц"));
        QCOMPARE(m.kind, mtError);
        // The error is anchored to the date box, offset 12 to the right and 10 up.
        QCOMPARE(m.anchorName, QStringLiteral("edDate"));
        QCOMPARE(m.xOffset, 12);
        QCOMPARE(m.yOffset, -10);
    }
};

// QTEST_MAIN creates the application object that the dialogs need.
QTEST_MAIN(TestPrompts)
#include "TestPrompts.moc"
