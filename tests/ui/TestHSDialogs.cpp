/*
 * Tests the balloon message dialog (TfRgnDialog) and the Msg* wrappers built on it. Layout tests
 * call CreateRgnDialog directly against line edits placed in one shared main window. Wrapper tests
 * queue answers in MessageSeam, which then records each message instead of showing it. The "real"
 * tests queue nothing, so a modal balloon actually appears; AnswerModalBalloon's timer inspects
 * and closes it from inside the modal loop. init clears the seam before every test, so histories
 * and queued answers never carry over.
 */
#include "Errors.h"
#include "HSDialogs.h"
#include "MessageSeam.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Registers TTrianglePosition with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(TTrianglePosition)

namespace {

// What a test saw of the modal balloon before closing it.
struct ModalView {
    bool seen = false;
    QColor background;
    // Taken from row 0 at mid-width, so it lands on the balloon's top border.
    QColor framePixel;
    // Three pixels in from the left edge at mid-height, so it should already be inside the border
    // and show the background.
    QColor innerPixel;
    bool hasIcon = false;
    QStringList buttonCaptions;
    QStringList buttonNames;
    QString text;
    bool frameless = false;
    bool onTop = false;
    // Starts at 0, so the opacity check fails if the dialog was never seen.
    double opacity = 0;
};

// Waits for the modal balloon, records what it shows and closes it with `close`.
void AnswerModalBalloon(ModalView* view, std::function<void(TfRgnDialog*)> close) {
    // The timer has no parent and deletes itself. It must be started before the wrapper call,
    // because the wrapper blocks in the dialog's modal loop and the timer's ticks are handled
    // inside that loop.
    auto* timer = new QTimer;
    // The counter is shared by every copy of the lambda. After 300 empty ticks (about 3 s at 10
    // ms) the timer gives up and deletes itself; view->seen then stays false and the test's check
    // fails.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        // Any other modal widget casts to null and is waited through like no dialog at all.
        auto* dialog = qobject_cast<TfRgnDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries > 300)
                timer->deleteLater();
            return;
        }
        // Stopped before anything else, so no later tick can act on the same dialog while it is
        // being read and closed.
        timer->stop();
        timer->deleteLater();
        view->seen = true;
        view->background = dialog->palette().color(QPalette::Window);
        // Renders the dialog into an image so that frame and inner colours are read from what is
        // actually painted, not just from the palette.
        const QImage image = dialog->grab().toImage();
        view->framePixel = image.pixelColor(dialog->width() / 2, 0);
        view->innerPixel = image.pixelColor(3, dialog->height() / 2);
        view->hasIcon = dialog->findChild<QLabel*>(QStringLiteral("Image")) != nullptr;
        // Kept in the order Buttons() returns them; the look test compares whole lists, so order
        // matters.
        for (QPushButton* b : dialog->Buttons()) {
            view->buttonCaptions << b->text();
            view->buttonNames << b->objectName();
        }
        view->text = dialog->MessageText()->text();
        view->frameless = dialog->windowFlags().testFlag(Qt::FramelessWindowHint);
        view->onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        view->opacity = dialog->windowOpacity();
        // Runs last because closing ends the modal loop and lets the blocked wrapper return.
        close(dialog);
    });
    timer->start(10);
}

// The key goes to the dialog itself; the tests expect Return to act as Yes and Escape as No or
// Cancel, depending on the buttons.
std::function<void(TfRgnDialog*)> PressKey(Qt::Key key) {
    return [key](TfRgnDialog* d) { QTest::keyClick(d, key); };
}

// Finds the button by object name (such as "Yes"), not by caption. If no such button exists,
// done(mrNone) still ends the modal loop, so the test cannot hang.
std::function<void(TfRgnDialog*)> ClickButton(const QString& name) {
    return [name](TfRgnDialog* d) {
        if (auto* b = d->findChild<QPushButton*>(name))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            d->done(mrNone);
    };
}

} // namespace

// One main window and its three edits serve every test, so a test that changes them (focus,
// enabled state) must put them back.
class TestHSDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void anchorNearTopHangsBelow();
    void anchorFurtherDownStandsAbove();
    void withoutAnchorCentredOverMainWindow();
    void longTextWrapsAtHalfTheScreen();
    void dragByAnyPoint();
    void veryLongTextScrollsInsideTheScreen_data();
    void veryLongTextScrollsInsideTheScreen();

    void wrapperThroughSeam_data();
    void wrapperThroughSeam();
    void errorAbortStopsTheAction_data();
    void errorAbortStopsTheAction();
    void focusBackToAnchor();

    void realDialogLook_data();
    void realDialogLook();
    void realConfirmAnswered_data();
    void realConfirmAnswered();
    void realYesNoCancelAnswered_data();
    void realYesNoCancelAnswered();

private:
    // Gives the anchors real screen positions and is the reference point for centring an
    // unanchored balloon.
    QMainWindow m_main;
    // Near the top of the window, so a balloon anchored here hangs below it.
    QLineEdit* m_edTop = nullptr;
    // At y 450, far enough down that the balloon stands above it.
    QLineEdit* m_edBottom = nullptr;
    QLineEdit* m_edOther = nullptr;
};

// The offscreen platform cannot apply window shapes and says so on every show; that is not news.
QtMessageHandler g_defaultHandler = nullptr;
// Matches only this exact text and forwards every other message to the handler that was installed
// before.
void DropMaskWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message != QLatin1String("This plugin does not support setting window masks"))
        g_defaultHandler(type, context, message);
}

void TestHSDialogs::initTestCase() {
    // Installed before anything is shown, so the first show is already filtered.
    g_defaultHandler = qInstallMessageHandler(DropMaskWarning);
    auto* central = new QWidget;
    m_edTop = new QLineEdit(central);
    m_edTop->setObjectName(QStringLiteral("edTop"));
    m_edTop->setGeometry(20, 10, 150, 21);
    m_edBottom = new QLineEdit(central);
    m_edBottom->setObjectName(QStringLiteral("edBottom"));
    m_edBottom->setGeometry(60, 450, 150, 21);
    m_edOther = new QLineEdit(central);
    m_edOther->setObjectName(QStringLiteral("edOther"));
    m_edOther->setGeometry(300, 200, 150, 21);
    m_main.setCentralWidget(central);
    // The window covers the primary screen less 100 px of width and 60 px of height, so edTop sits
    // close to the screen's top.
    m_main.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -100, -60));
    m_main.show();
    // Until the window is exposed, mapToGlobal can give positions that differ from the final ones.
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));
}

void TestHSDialogs::init() {
    // Clears the history and any queued answers, so counts such as history().size() == 1 refer
    // only to the current test.
    MessageSeam::reset();
}

void TestHSDialogs::anchorNearTopHangsBelow() {
    // Built without an anchor as a baseline; the anchored dialog must differ from it only by the
    // pointer.
    std::unique_ptr<TfRgnDialog> plain(
        CreateRgnDialog(QStringLiteral("Неверный ИНН"), mtError, mbOK, -10, 12, nullptr));
    std::unique_ptr<TfRgnDialog> d(
        CreateRgnDialog(QStringLiteral("Неверный ИНН"), mtError, mbOK, -10, 12, m_edTop));
    QCOMPARE(d->TrianglePosition(), tpTopLeft);
    const QPoint anchor = m_edTop->mapToGlobal(QPoint(0, 0));
    const QPoint tip = d->pos() + PointerTip(d->size(), d->TrianglePosition());
    // The 12 passed in becomes the tip's horizontal offset from the anchor's left edge;
    // vertically, the tip sits 11 px above the anchor's bottom edge.
    QCOMPARE(tip, QPoint(anchor.x() + 12, anchor.y() + m_edTop->height() - 11));
    // the pointer adds 20 px on top and the controls move down by as much
    QCOMPARE(d->size(), plain->size() + QSize(0, 20));
    QCOMPARE(d->MessageText()->pos(), plain->MessageText()->pos() + QPoint(0, 20));
    QCOMPARE(d->Buttons().first()->pos(), plain->Buttons().first()->pos() + QPoint(0, 20));
    // A point inside the 20 px pointer band on the left belongs to the shape, while the middle of
    // that band does not: only the pointer fills it.
    QVERIFY(d->Region().contains(QPoint(41, 5)));
    QVERIFY(!d->Region().contains(QPoint(d->width() / 2, 5)));
}

void TestHSDialogs::anchorFurtherDownStandsAbove() {
    std::unique_ptr<TfRgnDialog> plain(CreateRgnDialog(QStringLiteral("Сохранить изменения?"), mtConfirmation,
                                                       mbYes | mbNo, -10, 12, nullptr));
    std::unique_ptr<TfRgnDialog> d(CreateRgnDialog(QStringLiteral("Сохранить изменения?"), mtConfirmation,
                                                   mbYes | mbNo, -10, 12, m_edBottom));
    QCOMPARE(d->TrianglePosition(), tpBottomLeft);
    const QPoint anchor = m_edBottom->mapToGlobal(QPoint(0, 0));
    const QPoint tip = d->pos() + PointerTip(d->size(), d->TrianglePosition());
    // Here the tip is 10 px below the anchor's top edge, and the body above it.
    QCOMPARE(tip, QPoint(anchor.x() + 12, anchor.y() + 10));
    QVERIFY(d->geometry().top() < anchor.y());
    QCOMPARE(d->size(), plain->size() + QSize(0, 20));
    // Unlike the hanging case, the text keeps its place because the extra 20 px are added at the
    // bottom.
    QCOMPARE(d->MessageText()->pos(), plain->MessageText()->pos());
    QVERIFY(d->Region().contains(QPoint(41, d->height() - 5)));
}

void TestHSDialogs::withoutAnchorCentredOverMainWindow() {
    std::unique_ptr<TfRgnDialog> d(
        CreateRgnDialog(QStringLiteral("Готово"), mtCustom, mbOK, -10, 12, nullptr));
    QCOMPARE(d->TrianglePosition(), tpNone);
    // Measured against frameGeometry, so the window frame counts in the centre. A Manhattan
    // tolerance of 2 px allows for rounding.
    const QPoint offCentre = d->geometry().center() - m_main.frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    // The shape's bounding box is the whole widget, yet the corner pixel (0,0) is cut out of it.
    QCOMPARE(d->Region().boundingRect(), d->rect());
    QVERIFY(!d->Region().contains(QPoint(0, 0)));
}

void TestHSDialogs::longTextWrapsAtHalfTheScreen() {
    // Thirty repeats make one line far wider than half a screen.
    const QString text = QStringLiteral("Файл не найден или повреждён, ").repeated(30);
    std::unique_ptr<TfRgnDialog> d(CreateRgnDialog(text, mtError, mbOK, -10, 12, nullptr));
    // On a 1920 px screen, halfScreen is 960, so the label must be wider than 720 px and no wider
    // than 960 px.
    const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
    QVERIFY(d->MessageText()->width() <= halfScreen);
    QVERIFY(d->MessageText()->width() > halfScreen * 3 / 4);
    QVERIFY(d->MessageText()->height() >= 3 * QFontMetrics(d->font()).lineSpacing());
    QCOMPARE(d->MessageText()->text(), text);
    // the buttons sit below the text
    QVERIFY(d->Buttons().first()->geometry().top() > d->MessageText()->geometry().bottom());

    std::unique_ptr<TfRgnDialog> tabbed(
        CreateRgnDialog(QStringLiteral("Дом\t10а"), mtCustom, mbOK, -10, 12, nullptr));
    std::unique_ptr<TfRgnDialog> spaced(
        CreateRgnDialog(QStringLiteral("Дом 10а"), mtCustom, mbOK, -10, 12, nullptr));
    // A tab must take more room than a single space.
    QVERIFY(tabbed->MessageText()->width() > spaced->MessageText()->width());
}

// The rows cover many short lines, line breaks alone, a long multi-line reply, and one word with
// no break point at all.
void TestHSDialogs::veryLongTextScrollsInsideTheScreen_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("60 lines") << QStringLiteral("строка\r\n").repeated(60);
    QTest::newRow("7,500 line breaks") << QStringLiteral("\r\n").repeated(7500);
    QTest::newRow("a sign-in reply of 8 KB") << QStringLiteral("sql_pass=***\r\n").repeated(600);
    QTest::newRow("one long word") << QStringLiteral("x").repeated(5000);
}

void TestHSDialogs::veryLongTextScrollsInsideTheScreen() {
    QFETCH(QString, text);
    std::unique_ptr<TfRgnDialog> d(CreateRgnDialog(text, mtError, mbOK, -10, 12, nullptr));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(d->height() <= screen.height() && d->width() <= screen.width(),
             qPrintable(QStringLiteral("%1 x %2").arg(d->width()).arg(d->height())));
    QPushButton* ok = d->Buttons().first();
    QVERIFY(d->rect().contains(ok->geometry()));
    QVERIFY(!d->Region().isEmpty());
    // The whole text is there, in a view that scrolls to its end.
    QCOMPARE(d->MessageText()->text(), NormalizeMessageText(text));
    auto* scroll = d->findChild<QScrollArea*>(QStringLiteral("MessageScroll"));
    QVERIFY(scroll);
    QVERIFY(scroll->geometry().bottom() < ok->geometry().top());
    // At least one bar must have room to scroll; the single long word can only scroll sideways.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0 || scroll->horizontalScrollBar()->maximum() > 0);

    // Shown for real and closed with its OK button.
    ModalView view;
    // No answer is queued, so MsgError shows a real balloon and blocks until the timer clicks OK.
    AnswerModalBalloon(&view, ClickButton(QStringLiteral("OK")));
    MsgError(text);
    QVERIFY(view.seen);
    QCOMPARE(view.text, NormalizeMessageText(text));
}

void TestHSDialogs::dragByAnyPoint() {
    std::unique_ptr<TfRgnDialog> d(
        CreateRgnDialog(QStringLiteral("Готово"), mtCustom, mbOK, -10, 12, nullptr));
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const QPoint start = d->pos();
    QWidget* label = d->MessageText();
    const QPoint grip(2, 2);
    // The press goes to the message label, not to a title bar: the frameless balloon must be
    // draggable from its content.
    QMouseEvent press(QEvent::MouseButtonPress, grip, label->mapToGlobal(grip), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    const QPoint moved = grip + QPoint(30, 40);
    QMouseEvent move(QEvent::MouseMove, moved, label->mapToGlobal(grip) + QPoint(30, 40), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, moved, label->mapToGlobal(grip) + QPoint(30, 40),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    // QTRY_COMPARE keeps retrying for a while, in case the move takes effect only after a pass of
    // the event loop.
    QTRY_COMPARE(d->pos(), start + QPoint(30, 40));
}

void TestHSDialogs::wrapperThroughSeam_data() {
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<int>("answer");
    // Wrappers that return nothing leave result at its initial -1.
    QTest::addColumn<int>("expected"); // -1: the wrapper returns nothing
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("text");

    // The formatted rows build this same text from format and args, so both kinds share one
    // expected text.
    const QString plain = QStringLiteral("Дом 10а, год 2024");
    QTest::newRow("MsgInfo") << "MsgInfo" << int(mrOk) << -1 << int(mtCustom) << int(mbOK) << plain;
    QTest::newRow("MsgError") << "MsgError" << int(mrOk) << -1 << int(mtError) << int(mbOK) << plain;
    // MsgConfirm gives true only for mrYes; mrNo, mrNone and mrCancel all give false.
    QTest::newRow("MsgConfirm yes") << "MsgConfirm" << int(mrYes) << 1 << int(mtConfirmation)
                                    << int(mbYes | mbNo) << plain;
    QTest::newRow("MsgConfirm no") << "MsgConfirm" << int(mrNo) << 0 << int(mtConfirmation)
                                   << int(mbYes | mbNo) << plain;
    QTest::newRow("MsgConfirm closed")
        << "MsgConfirm" << int(mrNone) << 0 << int(mtConfirmation) << int(mbYes | mbNo) << plain;
    QTest::newRow("MsgConfirm cancel")
        << "MsgConfirm" << int(mrCancel) << 0 << int(mtConfirmation) << int(mbYes | mbNo) << plain;
    const int ync = int(mbYes | mbNo | mbCancel);
    QTest::newRow("MsgYesNoCancel yes")
        << "MsgYesNoCancel" << int(mrYes) << int(mrYes) << int(mtConfirmation) << ync << plain;
    QTest::newRow("MsgYesNoCancel no")
        << "MsgYesNoCancel" << int(mrNo) << int(mrNo) << int(mtConfirmation) << ync << plain;
    QTest::newRow("MsgYesNoCancel cancel")
        << "MsgYesNoCancel" << int(mrCancel) << int(mrCancel) << int(mtConfirmation) << ync << plain;
    // MsgYesNoCancel passes the answer through, except that a dialog closed with mrNone reports
    // mrCancel.
    QTest::newRow("MsgYesNoCancel closed")
        << "MsgYesNoCancel" << int(mrNone) << int(mrCancel) << int(mtConfirmation) << ync << plain;
    QTest::newRow("MsgInfoFmt") << "MsgInfoFmt" << int(mrOk) << -1 << int(mtCustom) << int(mbOK) << plain;
    QTest::newRow("MsgErrorFmt") << "MsgErrorFmt" << int(mrOk) << -1 << int(mtError) << int(mbOK) << plain;
    QTest::newRow("MsgConfirmFmt yes")
        << "MsgConfirmFmt" << int(mrYes) << 1 << int(mtConfirmation) << int(mbYes | mbNo) << plain;
    QTest::newRow("MsgConfirmFmt no")
        << "MsgConfirmFmt" << int(mrNo) << 0 << int(mtConfirmation) << int(mbYes | mbNo) << plain;
    QTest::newRow("MsgYesNoCancelFmt no")
        << "MsgYesNoCancelFmt" << int(mrNo) << int(mrNo) << int(mtConfirmation) << ync << plain;
    QTest::newRow("MsgYesNoCancelFmt closed")
        << "MsgYesNoCancelFmt" << int(mrNone) << int(mrCancel) << int(mtConfirmation) << ync << plain;
}

void TestHSDialogs::wrapperThroughSeam() {
    QFETCH(QString, wrapper);
    QFETCH(int, answer);
    QFETCH(int, expected);
    const QString text = QStringLiteral("Дом 10а, год 2024");
    // %s takes "10а" and %d takes 2024, giving exactly the plain text above.
    const QString format = QStringLiteral("Дом %s, год %d");
    const QVariantList args{QStringLiteral("10а"), 2024};

    // One queued answer; the check below that none is left proves the wrapper consumed exactly
    // one.
    MessageSeam::setNextAnswer(answer);
    int result = -1;
    if (wrapper == "MsgInfo")
        MsgInfo(text, m_edTop);
    else if (wrapper == "MsgError")
        MsgError(text, m_edTop);
    else if (wrapper == "MsgConfirm")
        result = MsgConfirm(text, m_edTop) ? 1 : 0;
    else if (wrapper == "MsgYesNoCancel")
        result = MsgYesNoCancel(text, m_edTop);
    else if (wrapper == "MsgInfoFmt")
        MsgInfoFmt(format, args, m_edTop);
    else if (wrapper == "MsgErrorFmt")
        MsgErrorFmt(format, args, m_edTop);
    else if (wrapper == "MsgConfirmFmt")
        result = MsgConfirmFmt(format, args, m_edTop) ? 1 : 0;
    else if (wrapper == "MsgYesNoCancelFmt")
        result = MsgYesNoCancelFmt(format, args, m_edTop);
    else
        QFAIL("unknown wrapper");

    QCOMPARE(result, expected);
    QCOMPARE(MessageSeam::pendingAnswers(), 0);
    QCOMPARE(MessageSeam::history().size(), 1);
    const MessageSeam::Message& m = MessageSeam::history().first();
    QCOMPARE(m.style, MessageSeam::Style::Balloon);
    QTEST(m.text, "text");
    QTEST(int(m.kind), "kind");
    QTEST(int(m.buttons), "buttons");
    // Only the anchor is passed, so the recorded offsets, x 12 and y -10, are the wrappers'
    // defaults.
    QCOMPARE(m.anchorName, QStringLiteral("edTop"));
    QCOMPARE(m.xOffset, 12);
    QCOMPARE(m.yOffset, -10);
    // The seam records the raw answer, such as mrNone, even where MsgYesNoCancel returns mrCancel.
    QCOMPARE(m.result, answer);
}

void TestHSDialogs::errorAbortStopsTheAction_data() {
    QTest::addColumn<bool>("formatted");
    QTest::newRow("MsgErrorAbort") << false;
    QTest::newRow("MsgErrorAbortFmt") << true;
}

void TestHSDialogs::errorAbortStopsTheAction() {
    QFETCH(bool, formatted);
    // Two answers are queued so that, if the action went on to show a second message, that message
    // would be answered too.
    MessageSeam::setNextAnswers({mrOk, mrOk});
    bool after = false;
    bool aborted = false;
    try {
        if (formatted)
            MsgErrorAbortFmt(QStringLiteral("Поле \"%s\" не заполнено"), {QStringLiteral("ИНН")}, m_edOther,
                             0, -10);
        else
            MsgErrorAbort(QStringLiteral("Поле \"ИНН\" не заполнено"), m_edOther, 0, -10);
        // Reaching this line would mean that execution continued past the error.
        after = true;
    } catch (const EAbort&) {
        aborted = true;
    }
    QVERIFY(aborted);
    QVERIFY(!after);
    QCOMPARE(MessageSeam::history().size(), 1);
    const MessageSeam::Message& m = MessageSeam::history().first();
    QCOMPARE(m.text, QStringLiteral("Поле \"ИНН\" не заполнено"));
    QCOMPARE(m.kind, mtError);
    QCOMPARE(m.anchorName, QStringLiteral("edOther"));
    QCOMPARE(m.xOffset, 0);
    // One answer is left unused: EAbort is thrown right after the single message.
    QCOMPARE(MessageSeam::pendingAnswers(), 1);
}

void TestHSDialogs::focusBackToAnchor() {
    m_main.activateWindow();
    m_edOther->setFocus();
    MessageSeam::setNextAnswer(mrOk);
    MsgError(QStringLiteral("Неверный ИНН"), m_edTop);
    // The focus moves from edOther to the anchor once the message is answered.
    QCOMPARE(m_main.focusWidget(), m_edTop);

    // an anchor that cannot take the focus leaves it where it is
    m_edBottom->setEnabled(false);
    MessageSeam::setNextAnswer(mrOk);
    MsgError(QStringLiteral("Неверный год"), m_edBottom);
    // Re-enabled at once, because the edits are shared with later tests.
    m_edBottom->setEnabled(true);
    // Still on edTop from the previous step, since the disabled edBottom could not take the focus.
    QCOMPARE(m_main.focusWidget(), m_edTop);

    // also after the real dialog
    m_edOther->setFocus();
    ModalView view;
    AnswerModalBalloon(&view, PressKey(Qt::Key_Return));
    MsgError(QStringLiteral("Неверный ИНН"), m_edTop);
    QVERIFY(view.seen);
    QCOMPARE(m_main.focusWidget(), m_edTop);
}

void TestHSDialogs::realDialogLook_data() {
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("frame");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<QStringList>("captions");
    // Captions are Russian while object names stay English; ClickButton relies on the names.
    QTest::addColumn<QStringList>("names");

    // Information differs from the others by its green colours and by having no icon.
    QTest::newRow("information") << "MsgInfo" << QColor(220, 255, 215) << QColor(0, 128, 0) << false
                                 << QStringList{"OK"} << QStringList{"OK"};
    QTest::newRow("error") << "MsgError" << QColor(255, 215, 215) << QColor(128, 0, 0) << true
                           << QStringList{"OK"} << QStringList{"OK"};
    QTest::newRow("yes/no") << "MsgConfirm" << QColor(204, 211, 228) << QColor(0, 0, 128) << true
                            << QStringList{"Да", "Нет"} << QStringList{"Yes", "No"};
    QTest::newRow("yes/no/cancel") << "MsgYesNoCancel" << QColor(204, 211, 228) << QColor(0, 0, 128) << true
                                   << QStringList{"Да", "Нет", "Отмена"}
                                   << QStringList{"Yes", "No", "Cancel"};
}

void TestHSDialogs::realDialogLook() {
    QFETCH(QString, wrapper);
    QFETCH(QColor, background);
    QFETCH(QColor, frame);
    const QString text = QStringLiteral("Строка 1\r\nСтрока 2");
    ModalView view;
    // Escape closes every kind of balloon; the wrappers' results are not checked here.
    AnswerModalBalloon(&view, PressKey(Qt::Key_Escape));
    if (wrapper == "MsgInfo")
        MsgInfo(text);
    else if (wrapper == "MsgError")
        MsgError(text);
    else if (wrapper == "MsgConfirm")
        MsgConfirm(text);
    else
        MsgYesNoCancel(text);
    QVERIFY(view.seen);
    QCOMPARE(view.background, background);
    QCOMPARE(view.framePixel, frame);
    // Equal to the background, so the left border is less than 3 px wide.
    QCOMPARE(view.innerPixel, background);
    QTEST(view.hasIcon, "hasIcon");
    QTEST(view.buttonCaptions, "captions");
    QTEST(view.buttonNames, "names");
    // The label shows a line feed where the caller passed CRLF, while the history keeps the
    // caller's own text.
    QCOMPARE(view.text, QStringLiteral("Строка 1\nСтрока 2"));
    QVERIFY(view.frameless);
    QVERIFY(view.onTop);
    // 230/255 is about 0.902; the value is compared within 0.01 rather than exactly.
    QVERIFY(qAbs(view.opacity - 230.0 / 255.0) < 0.01);
    QCOMPARE(MessageSeam::history().size(), 1);
    QCOMPARE(MessageSeam::history().first().text, text);
}

void TestHSDialogs::realConfirmAnswered_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("recorded");
    QTest::newRow("Enter presses Yes") << "Return" << true << int(mrYes);
    // In a yes/no balloon Escape means No, not Cancel.
    QTest::newRow("Esc presses No") << "Escape" << false << int(mrNo);
    QTest::newRow("click Yes") << "Yes" << true << int(mrYes);
    QTest::newRow("click No") << "No" << false << int(mrNo);
    // Closing by other means records mrCancel, and MsgConfirm still returns false.
    QTest::newRow("closed otherwise") << "reject" << false << int(mrCancel);
}

void TestHSDialogs::realConfirmAnswered() {
    QFETCH(QString, action);
    ModalView view;
    std::function<void(TfRgnDialog*)> close;
    if (action == "Return")
        close = PressKey(Qt::Key_Return);
    else if (action == "Escape")
        close = PressKey(Qt::Key_Escape);
    else if (action == "reject")
        close = [](TfRgnDialog* d) { d->close(); };
    else
        close = ClickButton(action);
    AnswerModalBalloon(&view, close);
    const bool result = MsgConfirm(QStringLiteral("Удалить документ?"), m_edBottom);
    QVERIFY(view.seen);
    QTEST(result, "expected");
    QCOMPARE(MessageSeam::history().size(), 1);
    // The history holds the dialog's own result, which is finer than MsgConfirm's bool.
    QTEST(MessageSeam::history().first().result, "recorded");
}

void TestHSDialogs::realYesNoCancelAnswered_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter presses Yes") << "Return" << int(mrYes);
    // With a Cancel button present, Escape gives mrCancel.
    QTest::newRow("Esc presses Cancel") << "Escape" << int(mrCancel);
    QTest::newRow("click No") << "No" << int(mrNo);
    QTest::newRow("click Cancel") << "Cancel" << int(mrCancel);
}

void TestHSDialogs::realYesNoCancelAnswered() {
    QFETCH(QString, action);
    ModalView view;
    if (action == "Return")
        AnswerModalBalloon(&view, PressKey(Qt::Key_Return));
    else if (action == "Escape")
        AnswerModalBalloon(&view, PressKey(Qt::Key_Escape));
    else
        AnswerModalBalloon(&view, ClickButton(action));
    const TModalResult result = MsgYesNoCancel(QStringLiteral("Сохранить изменения?"), m_edTop);
    QVERIFY(view.seen);
    QTEST(int(result), "expected");
}

QTEST_MAIN(TestHSDialogs)
#include "TestHSDialogs.moc"
