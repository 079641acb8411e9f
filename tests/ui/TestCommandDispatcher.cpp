/*
 * Tests how commands and event handlers report exceptions. RunCommand runs a function and turns
 * each kind of thrown value into either silence or one error box, whose text ErrorBoxText ends
 * with a full stop. MessageSeam records every message and supplies the queued button answers, so
 * tests read its history instead of clicking. The exception is realErrorBox, where a real message
 * box appears and a timer presses Return in it. Exceptions from widget handlers and timer
 * callbacks are expected to be shown the same way while the event loop keeps running.
 */
#include "CommandDispatcher.h"
#include "DomarixApplication.h"
#include "Errors.h"
#include "HSDialogs.h"
#include "MessageSeam.h"
#include "StandardErrorBox.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// A widget whose mouse press and key press handlers throw.
class ThrowingWidget : public QWidget {
public:
    // Called by both the mouse and the key handler; it must be set before the widget receives
    // either event.
    std::function<void()> onEvent;

protected:
    void mousePressEvent(QMouseEvent*) override { onEvent(); }
    void keyPressEvent(QKeyEvent*) override { onEvent(); }
};

// An empty or unknown kind throws nothing, which the no-error row relies on; int gives a thrown
// value that is not an exception class at all.
void Throw(const QString& kind, const QString& message) {
    if (kind == "EAbort")
        throw EAbort();
    if (kind == "EDomarixError")
        throw EDomarixError(message);
    if (kind == "EDatabaseError")
        throw EDatabaseError(message, QStringLiteral("2013"));
    if (kind == "std::runtime_error")
        throw std::runtime_error(message.toStdString());
    if (kind == "int")
        throw 42;
}

} // namespace

class TestCommandDispatcher : public QObject {
    Q_OBJECT
private slots:
    void init();
    void errorBoxText_data();
    void errorBoxText();
    void runCommand_data();
    void runCommand();
    void errorAbortInsideACommand();
    void exceptionInEventHandler_data();
    void exceptionInEventHandler();
    void exceptionInQueuedHandler();
    void realErrorBox();
};

void TestCommandDispatcher::init() {
    MessageSeam::reset();
}

void TestCommandDispatcher::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stop added") << "Text"
                                << "Text.";
    // A message already ending in a full stop or an ellipsis gets none added; only the last line
    // is completed.
    QTest::newRow("stop kept") << "Text."
                               << "Text.";
    QTest::newRow("Cyrillic") << "Ошибка записи в таблицу Rates"
                              << "Ошибка записи в таблицу Rates.";
    QTest::newRow("last of several lines") << "Line 1.\r\nLine 2"
                                           << "Line 1.\r\nLine 2.";
    QTest::newRow("ellipsis kept") << "Wait..."
                                   << "Wait...";
    // An empty message stays empty, with no stop of its own.
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommandDispatcher::errorBoxText() {
    QFETCH(QString, message);
    QTEST(ErrorBoxText(message), "shown");
}

void TestCommandDispatcher::runCommand_data() {
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("shown"); // empty: no message at all

    QTest::newRow("no error") << ""
                              << "" << true << "";
    QTest::newRow("abort is quiet") << "EAbort"
                                    << "" << false << "";
    QTest::newRow("program error") << "EDomarixError"
                                   << "Text" << false << "Text.";
    QTest::newRow("stop not doubled") << "EDomarixError"
                                      << "Text." << false << "Text.";
    // The server's text follows a Russian sentence; a message of our own is shown as it is.
    QTest::newRow("server's error") << "EDatabaseError"
                                    << "Column 'dnote_text' cannot be null" << false
                                    << "Действие не выполнено: сервер баз данных сообщил об ошибке.\r\n"
                                       "Column 'dnote_text' cannot be null.";
    // This row and the one before it give one exception class two results: the server's text after
    // a fixed sentence, or a text of the program's own shown alone.
    QTest::newRow("database error of ours") << "EDatabaseError"
                                            << "Запись не найдена" << false << "Запись не найдена.";
    QTest::newRow("standard exception") << "std::runtime_error"
                                        << "Нет места на диске" << false << "Нет места на диске.";
    // A thrown int carries no message, so a fixed text for an unknown error is shown.
    QTest::newRow("anything else") << "int"
                                   << "" << false << "Неизвестная ошибка.";
}

void TestCommandDispatcher::runCommand() {
    QFETCH(QString, thrown);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // One answer is queued for every row; where nothing is shown it stays unused, which the silent
    // branch checks.
    MessageSeam::setNextAnswer(mrOk);
    bool ran = false;
    const bool completed = RunCommand([&] {
        ran = true;
        Throw(thrown, message);
    });
    QVERIFY(ran);
    QTEST(completed, "completed");
    if (shown.isEmpty()) {
        QCOMPARE(MessageSeam::history().size(), 0);
        QCOMPARE(MessageSeam::pendingAnswers(), 1);
        return;
    }
    QCOMPARE(MessageSeam::history().size(), 1);
    const MessageSeam::Message& m = MessageSeam::history().first();
    QCOMPARE(m.style, MessageSeam::Style::ErrorBox);
    QCOMPARE(m.title, QStringLiteral("Domarix"));
    QCOMPARE(m.text, shown);
    QCOMPARE(m.kind, mtError);
}

void TestCommandDispatcher::errorAbortInsideACommand() {
    // Two answers are queued, so an error box after the balloon would also get an answer; the
    // history shows that no such box came.
    MessageSeam::setNextAnswers({mrOk, mrOk});
    bool after = false;
    const bool completed = RunCommand([&] {
        // The call ends the command at once, so the line after it never runs and RunCommand
        // reports that the command did not complete.
        MsgErrorAbort(QStringLiteral("Не указан год"));
        after = true;
    });
    QVERIFY(!completed);
    QVERIFY(!after);
    // the balloon only, no error box after it
    QCOMPARE(MessageSeam::history().size(), 1);
    QCOMPARE(MessageSeam::history().first().style, MessageSeam::Style::Balloon);
    QCOMPARE(MessageSeam::history().first().text, QStringLiteral("Не указан год"));
}

void TestCommandDispatcher::exceptionInEventHandler_data() {
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shown");
    QTest::newRow("error")
        << "EDatabaseError"
        << "Действие не выполнено: сервер баз данных сообщил об ошибке.\r\nDuplicate entry.";
    QTest::newRow("abort") << "EAbort"
                           << "";
}

void TestCommandDispatcher::exceptionInEventHandler() {
    QFETCH(QString, thrown);
    QFETCH(QString, shown);
    ThrowingWidget w;
    int handled = 0;
    w.onEvent = [&] {
        ++handled;
        Throw(thrown, QStringLiteral("Duplicate entry"));
    };
    w.resize(100, 50);
    // The widget must be exposed before synthetic input reaches it.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    MessageSeam::setNextAnswers({mrOk, mrOk});
    // The first handler's exception must not stop the second event, so both handlers run and
    // handled reaches 2.
    QTest::mouseClick(&w, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_A);
    QCOMPARE(handled, 2);
    if (shown.isEmpty()) {
        QCOMPARE(MessageSeam::history().size(), 0);
        return;
    }
    // One error box per thrown exception, each with the server sentence and a full stop added.
    QCOMPARE(MessageSeam::history().size(), 2);
    for (const MessageSeam::Message& m : MessageSeam::history()) {
        QCOMPARE(m.style, MessageSeam::Style::ErrorBox);
        QCOMPARE(m.text, shown);
    }
}

void TestCommandDispatcher::exceptionInQueuedHandler() {
    MessageSeam::setNextAnswer(mrOk);
    bool later = false;
    // The exception leaves a timer callback with no RunCommand around it; the 20 ms timer is the
    // check that follows.
    QTimer::singleShot(0, [] { throw EDomarixError(QStringLiteral("Файл не загружен")); });
    QTimer::singleShot(20, [&] { later = true; });
    QTRY_VERIFY(later); // the event loop went on
    QCOMPARE(MessageSeam::history().size(), 1);
    QCOMPARE(MessageSeam::history().first().text, QStringLiteral("Файл не загружен."));
}

void TestCommandDispatcher::realErrorBox() {
    QString seenTitle, seenText;
    // Fires inside the modal box's own event loop: it waits until a message box is the active
    // modal widget, records its title and text, and presses Return to close it.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seenTitle = box->windowTitle();
        seenText = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    RunCommand([] { throw EDomarixError(QStringLiteral("Нет связи с сервером")); });
    QCOMPARE(seenTitle, QStringLiteral("Domarix"));
    QCOMPARE(seenText, QStringLiteral("Нет связи с сервером."));
    // The seam let the real box appear and recorded the button that was pressed.
    QCOMPARE(MessageSeam::history().size(), 1);
    QCOMPARE(MessageSeam::history().first().result, int(mrOk));
}

int main(int argc, char** argv) {
    // The application object is created before the tests run, so their events and timers go
    // through it.
    DomarixApplication app(argc, argv);
    TestCommandDispatcher test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCommandDispatcher.moc"
