/*
 * Checks the pure geometry behind the message dialog and balloon. FitMessageText clamps a text
 * block to the room it has, and LayoutRgnDialog places the icon, text and buttons from font
 * metrics. PlaceBalloon puts a pointed balloon above or below an anchor. BalloonRegion and
 * RegionFrame give the window's shape and outline, and MeasureMessageText and NormalizeMessageText
 * size and clean message text. Most checks are data-driven: each _data slot builds rows of inputs
 * and expected rectangles, and the matching slot fetches one row, calls the function and compares.
 * Only the text-measuring tests depend on the application font; the rest use fixed numbers.
 */
#include "Errors.h"
#include "RgnDialogGeometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

// Registers the pointer-position enum with the meta-type system so it can be a QTest data column
// and be compared by QTEST and QCOMPARE.
Q_DECLARE_METATYPE(TTrianglePosition)

class TestRgnDialogGeometry : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void placement_data();
    void placement();
    void centredWithoutAnchor();
    void region_data();
    void region();
    void emptyRegionFails();
    void frameLiesOnTheRegionsEdge();
    void longTextWraps();
    void tabsAreExpanded();
    void lineBreaks();
    void fitText_data();
    void fitText();
};

void TestRgnDialogGeometry::fitText_data() {
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QSize>("shown");
    const QSize room(500, 400);
    QTest::newRow("fits") << QSize(500, 400) << QSize(500, 400);
    // The scroll bar width, 16 here, is added to the side that does not overflow: height 90000 is
    // cut to 400, and the width grows from 300 to 300 + 16 = 316.
    QTest::newRow("too tall: vertical bar") << QSize(300, 90000) << QSize(316, 400);
    QTest::newRow("too tall and wide: both bars") << QSize(800, 90000) << QSize(500, 400);
    // Width 900 is cut to 500, and the height grows from 100 to 100 + 16 = 116 to make room for
    // the horizontal bar.
    QTest::newRow("too wide: horizontal bar") << QSize(900, 100) << QSize(500, 116);
    // 495 + 16 = 511 would pass the 500 limit, so the width is clamped too and the result is the
    // whole room.
    QTest::newRow("tall, bar would overflow the width") << QSize(495, 401) << QSize(500, 400);
}

void TestRgnDialogGeometry::fitText() {
    QFETCH(QSize, text);
    QTEST(FitMessageText(text, QSize(500, 400), 16), "shown");
}

// Expected rectangles follow from the metrics in the row comment. For the first row the width is
// 12 + 200 + 12 = 224 and the button row starts at 13 + 13 + 16 = 42. The height is 42 + 23 + 13 =
// 78, and the lone button is centred at (224 - 81) / 2 = 71.
void TestRgnDialogGeometry::layout_data() {
    QTest::addColumn<QSize>("textSize");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<int>("buttonCount");
    QTest::addColumn<int>("widestCaption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QRect>("iconRect");
    QTest::addColumn<QRect>("textRect");
    QTest::addColumn<QList<QRect>>("buttons");

    // Font metrics cx = 6, cy = 13: margins 12 / 13, spacings 15 / 16, button 81 x 23, gap 9.
    QTest::newRow("text only, OK") << QSize(200, 13) << false << 1 << 30 << QSize(224, 78) << QRect()
                                   << QRect(12, 13, 200, 13) << QList<QRect>{QRect(71, 42, 81, 23)};
    // The icon sits at the margins, and the text starts at 12 + 32 + 15 = 59. Three buttons take 3
    // * 81 + 2 * 9 = 261, wider than the text, so the client width is 12 + 261 + 12 = 285 and the
    // buttons start at the left margin, 90 apart. Height: 13 + 32 (the icon, taller than the text)
    // + 16 + 23 + 13 = 97.
    QTest::newRow("icon, short text, three buttons wider than it")
        << QSize(100, 13) << true << 3 << 40 << QSize(285, 97) << QRect(12, 13, 32, 32)
        << QRect(59, 13, 100, 13)
        << QList<QRect>{QRect(12, 61, 81, 23), QRect(102, 61, 81, 23), QRect(192, 61, 81, 23)};
    // Text height 52 wins over the icon, so the buttons start at 13 + 52 + 16 = 81. The client
    // width 59 + 300 + 12 = 371 is wider than the two buttons (81 + 9 + 81 = 171), so they are
    // centred at (371 - 171) / 2 = 100.
    QTest::newRow("icon, text taller than the icon")
        << QSize(300, 52) << true << 2 << 40 << QSize(371, 117) << QRect(12, 13, 32, 32)
        << QRect(59, 13, 300, 52) << QList<QRect>{QRect(100, 81, 81, 23), QRect(190, 81, 81, 23)};
    // A caption of 100 widens the lone button beyond 81, and the client width becomes 12 + 100 +
    // 12 = 124, more than the 50-wide text needs.
    QTest::newRow("caption wider than the least button width")
        << QSize(50, 13) << false << 1 << 100 << QSize(124, 78) << QRect() << QRect(12, 13, 50, 13)
        << QList<QRect>{QRect(12, 42, 100, 23)};
}

void TestRgnDialogGeometry::layout() {
    QFETCH(QSize, textSize);
    QFETCH(bool, hasIcon);
    QFETCH(int, buttonCount);
    QFETCH(int, widestCaption);
    RgnDialogLayoutInput in;
    // Fixed metrics, so the expected pixels do not depend on any real font.
    in.metrics = {6, 13};
    in.textSize = textSize;
    in.hasIcon = hasIcon;
    in.buttonCount = buttonCount;
    in.widestButtonCaption = widestCaption;
    const RgnDialogLayout out = LayoutRgnDialog(in);
    QTEST(out.clientSize, "clientSize");
    QTEST(out.iconRect, "iconRect");
    QTEST(out.textRect, "textRect");
    QTEST(out.buttonRects, "buttons");
}

void TestRgnDialogGeometry::placement_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<int>("yOffset");
    QTest::addColumn<TTrianglePosition>("pointer");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QPoint>("tip");

    // Body 300 x 100, caption height 20: room above when 2 * 20 + 100 + 20 = 160 < anchor top.
    const QRect screen(0, 0, 1920, 1080);
    // Anchor top 50 leaves no room above (50 < 160), so the balloon goes below. Its tip is at
    // bottom() 70 + yOffset -10 = 60, and its top is the tip row. Tip x is left 100 + 12 = 112,
    // and the balloon starts 40 px to the left of it, at 72. Geometry height 120 is the body plus
    // the caption.
    QTest::newRow("near the top: below, tip up, 11 px above the bottom edge")
        << QRect(100, 50, 120, 21) << screen << 12 << -10 << tpTopLeft << QRect(72, 60, 300, 120)
        << QPoint(112, 60);
    // Top 400 leaves room, so the balloon goes above. The tip is at top 400 - (-10) = 410, which
    // is the geometry's bottom(): 291 + 120 - 1.
    QTest::newRow("further down: above, tip down, 10 px below the top edge")
        << QRect(100, 400, 120, 21) << screen << 12 << -10 << tpBottomLeft << QRect(72, 291, 300, 120)
        << QPoint(112, 410);
    // The comparison is strict, so at exactly 160 the balloon still goes below; one pixel lower,
    // the next row puts it above.
    QTest::newRow("no room at exactly 160") << QRect(100, 160, 120, 21) << screen << 12 << -10 << tpTopLeft
                                            << QRect(72, 170, 300, 120) << QPoint(112, 170);
    QTest::newRow("room at 161") << QRect(100, 161, 120, 21) << screen << 12 << -10 << tpBottomLeft
                                 << QRect(72, 52, 300, 120) << QPoint(112, 171);
    QTest::newRow("x offset 0") << QRect(100, 400, 120, 21) << screen << 0 << -10 << tpBottomLeft
                                << QRect(60, 291, 300, 120) << QPoint(100, 410);
    // Tip 0 + 12 = 12 puts the balloon at 12 - 40 = -28, past the screen's left edge, and it is
    // not pulled back.
    QTest::newRow("anchor at the left screen edge, not clamped")
        << QRect(0, 30, 80, 20) << screen << 12 << -10 << tpTopLeft << QRect(-28, 39, 300, 120)
        << QPoint(12, 39);
    // The room test is measured from the screen's own top: 1130 - 1080 = 50 leaves no room, so the
    // balloon goes below even though 1130 is far down the desktop.
    QTest::newRow("near the top of a second screen below the first")
        << QRect(100, 1130, 120, 21) << QRect(0, 1080, 1920, 1080) << 12 << -10 << tpTopLeft
        << QRect(72, 1140, 300, 120) << QPoint(112, 1140);
}

void TestRgnDialogGeometry::placement() {
    QFETCH(QRect, anchor);
    QFETCH(QRect, screen);
    QFETCH(int, xOffset);
    QFETCH(int, yOffset);
    // The caption height 20 in the anchor is what makes each expected geometry 120 high for a
    // 100-high body.
    const BalloonPlacement p =
        PlaceBalloon(QSize(300, 100), BalloonAnchor{anchor, screen, 20}, QRect(), xOffset, yOffset);
    QTEST(p.pointer, "pointer");
    QTEST(p.geometry, "geometry");
    QTEST(p.tip, "tip");
    // Checked on every row besides the table: the tip sits xOffset right of the anchor's left
    // edge, and the balloon does not overlap the anchor on the side it points from.
    QCOMPARE(p.tip.x(), anchor.left() + xOffset);
    if (p.pointer == tpBottomLeft)
        QVERIFY(p.geometry.top() < anchor.top());
    else
        QVERIFY(p.geometry.bottom() > anchor.bottom());
}

void TestRgnDialogGeometry::centredWithoutAnchor() {
    const BalloonPlacement p =
        PlaceBalloon(QSize(300, 100), std::nullopt, QRect(100, 100, 800, 600), 12, -10);
    QCOMPARE(p.pointer, tpNone);
    // Without an anchor there is no pointer and no caption band. The 300 x 100 body is centred in
    // the given area: 100 + (800 - 300) / 2 = 350 across and 100 + (600 - 100) / 2 = 350 down.
    QCOMPARE(p.geometry, QRect(350, 350, 300, 100));
}

void TestRgnDialogGeometry::region_data() {
    QTest::addColumn<TTrianglePosition>("pointer");
    QTest::addColumn<QList<QPoint>>("inside");
    QTest::addColumn<QList<QPoint>>("outside");

    // Window 200 x 100 in every case.
    QTest::newRow("no pointer: rounded rectangle")
        << tpNone << QList<QPoint>{{100, 50}, {100, 0}, {0, 50}, {199, 50}, {100, 99}, {6, 1}}
        << QList<QPoint>{{0, 0}, {199, 0}, {0, 99}, {199, 99}, {200, 50}, {100, 100}};
    // The pointer takes the top 20 rows, so the body starts at y 20. The triangle has a vertical
    // edge on x 40, with its point at (40, 0), and widens to the right going down: (41, 5) is
    // inside, (45, 5) is outside, (49, 19) is inside. Body corners are rounded, so (0, 20) is
    // outside.
    QTest::newRow("tip on the upper edge")
        << tpTopLeft << QList<QPoint>{{40, 0}, {100, 60}, {41, 5}, {45, 19}, {49, 19}, {100, 20}, {100, 99}}
        << QList<QPoint>{{42, 0}, {45, 5}, {60, 10}, {100, 19}, {0, 20}, {39, 10}, {0, 99}, {199, 99}};
    // The mirror image: the body covers rows 0 to 79, and the pointer runs from y 80 down to its
    // point at (40, 99).
    QTest::newRow("tip on the lower edge")
        << tpBottomLeft << QList<QPoint>{{40, 99}, {100, 40}, {41, 95}, {45, 81}, {100, 0}, {100, 79}}
        << QList<QPoint>{{42, 99}, {45, 95}, {100, 85}, {0, 0}, {0, 79}, {39, 90}, {100, 99}};
}

void TestRgnDialogGeometry::region() {
    QFETCH(TTrianglePosition, pointer);
    QFETCH(QList<QPoint>, inside);
    QFETCH(QList<QPoint>, outside);
    const QRegion region = BalloonRegion(QSize(200, 100), pointer);
    // The bounding rectangle equals the window for each pointer position, so the pointer lies
    // inside the given size, not beyond it.
    QCOMPARE(region.boundingRect(), QRect(0, 0, 200, 100));
    for (const QPoint& p : inside)
        QVERIFY2(region.contains(p), qPrintable(QStringLiteral("(%1, %2) inside").arg(p.x()).arg(p.y())));
    for (const QPoint& p : outside)
        QVERIFY2(!region.contains(p), qPrintable(QStringLiteral("(%1, %2) outside").arg(p.x()).arg(p.y())));
}

void TestRgnDialogGeometry::emptyRegionFails() {
    // A zero size, and a 20-high window whose pointer takes all 20 rows and leaves no body, both
    // raise EDomarixError rather than returning an empty region.
    QVERIFY_THROWS_EXCEPTION(EDomarixError, BalloonRegion(QSize(0, 0), tpNone));
    QVERIFY_THROWS_EXCEPTION(EDomarixError, BalloonRegion(QSize(200, 20), tpTopLeft));
}

void TestRgnDialogGeometry::frameLiesOnTheRegionsEdge() {
    const QRegion region = BalloonRegion(QSize(200, 100), tpTopLeft);
    const QRegion frame = RegionFrame(region);
    // An empty difference means the frame lies wholly inside the region. The points below show it
    // is one pixel wide along the body's top (row 20 in, row 21 out) and that it follows the
    // pointer too.
    QCOMPARE(frame - region, QRegion());
    QVERIFY(frame.contains(QPoint(100, 20)));
    QVERIFY(frame.contains(QPoint(100, 99)));
    QVERIFY(frame.contains(QPoint(40, 10))); // the pointer's vertical edge
    QVERIFY(!frame.contains(QPoint(100, 21)));
    QVERIFY(!frame.contains(QPoint(100, 60)));
}

void TestRgnDialogGeometry::longTextWraps() {
    const QFontMetrics fm(QApplication::font());
    const QString text = QStringLiteral("Очень длинное сообщение об ошибке ").repeated(20);
    // Twenty repetitions cannot fit in 400 px, so the text must wrap: the width stays within the
    // limit yet uses most of it, and at least three lines are needed.
    const QSize size = MeasureMessageText(fm, text, 400);
    QVERIFY(size.width() <= 400);
    QVERIFY(size.width() > 300);
    QVERIFY(size.height() >= 3 * fm.lineSpacing());
    // a short text keeps its own width and one line
    const QSize shortSize = MeasureMessageText(fm, QStringLiteral("Готово"), 400);
    // A text that fits takes one line of font height, not lineSpacing, and keeps its own width
    // rather than the limit.
    QCOMPARE(shortSize.height(), fm.height());
    QVERIFY(shortSize.width() < 100);
}

void TestRgnDialogGeometry::tabsAreExpanded() {
    const QFontMetrics fm(QApplication::font());
    const int tabbed = MeasureMessageText(fm, QStringLiteral("a\tb"), 400).width();
    const int plain = MeasureMessageText(fm, QStringLiteral("a b"), 400).width();
    // The plain text has one space where the other has the tab, so this requires a tab to be at
    // least four spaces wide.
    QVERIFY2(tabbed >= plain + 3 * fm.horizontalAdvance(QLatin1Char(' ')),
             qPrintable(QStringLiteral("%1 vs %2").arg(tabbed).arg(plain)));
}

void TestRgnDialogGeometry::lineBreaks() {
    // CRLF, a lone CR and a lone LF each become one LF.
    QCOMPARE(NormalizeMessageText(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
    const QFontMetrics fm(QApplication::font());
    const QSize twoLines = MeasureMessageText(fm, QStringLiteral("Первая\r\nВторая"), 400);
    // CRLF counts as a single break: the height matches the LF version and exceeds one line.
    QCOMPARE(twoLines.height(), MeasureMessageText(fm, QStringLiteral("Первая\nВторая"), 400).height());
    QVERIFY(twoLines.height() > fm.height());
}

QTEST_MAIN(TestRgnDialogGeometry)
#include "TestRgnDialogGeometry.moc"
