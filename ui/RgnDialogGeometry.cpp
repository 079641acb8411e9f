/*
 * Computes the balloon message dialog's geometry from plain numbers: font metrics, text size,
 * control layout, screen placement and window shape. MeasureDialogFont supplies the average
 * character size that LayoutRgnDialog scales into margins, spacings and button sizes;
 * MeasureMessageText and FitMessageText supply the text block it lays out. PlaceBalloon takes the
 * resulting body size and picks the pointer side and window rectangle. BalloonRegion then cuts the
 * window of that size into a rounded body plus pointer triangle, and RegionFrame outlines it.
 * PointerGrowth and PointerTip are shared by placement and shape, so the two agree where the tip
 * is.
 */
#include "RgnDialogGeometry.h"

#include "Errors.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    // Example: MulDiv(10, 7, 4) is 17.5 and gives 18; MulDiv(10, 13, 8) is 16.25 and gives 16.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

RgnDialogMetrics MeasureDialogFont(const QFontMetrics& fm) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Integer division truncates: a total advance of 364 pixels gives cx 7. cy is the full line
    // height, not the letters' height.
    return {fm.horizontalAdvance(letters) / 52, fm.height()};
}

QString NormalizeMessageText(const QString& text) {
    QString result = text;
    // "\r\n" must be replaced before lone "\r"; in the other order each "\r\n" would become
    // "\n\n", an extra empty line.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QSize MeasureMessageText(const QFontMetrics& fm, const QString& text, int maxWidth) {
    // With height 0 and TextWordWrap the returned rectangle is as tall as the wrapped text needs;
    // only its size is used.
    const QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap | Qt::TextExpandTabs,
                                    NormalizeMessageText(text));
    return r.size();
}

QSize FitMessageText(QSize textSize, QSize room, int scrollBarExtent) {
    // A scroll bar on one axis takes space from the other: text that is too tall needs a vertical
    // bar, which widens the block.
    const bool tooWide = textSize.width() > room.width();
    const bool tooTall = textSize.height() > room.height();
    if (!tooWide && !tooTall)
        return textSize;
    // Example: text 300 x 500, room 400 x 200, extent 17: only tooTall holds, so width is min(317,
    // 400) = 317 and height is min(500, 200) = 200.
    const int width = std::min(textSize.width() + (tooTall ? scrollBarExtent : 0), room.width());
    const int height = std::min(textSize.height() + (tooWide ? scrollBarExtent : 0), room.height());
    return {width, height};
}

int MeasureButtonCaption(const QFontMetrics& fm, const QString& caption) {
    // The 8 pixels leave a margin around the caption inside the button.
    return fm.horizontalAdvance(caption) + 8;
}

RgnDialogLayout LayoutRgnDialog(const RgnDialogLayoutInput& in) {
    const int cx = in.metrics.cx;
    const int cy = in.metrics.cy;
    // Dialog units: a horizontal unit is cx / 4 and a vertical one is cy / 8. With cx 7 and cy 16
    // this gives margins 14 and 16, spacings 18 and 20, and button height 28.
    const int horzMargin = MulDiv(8, cx, 4);
    const int vertMargin = MulDiv(8, cy, 8);
    const int horzSpacing = MulDiv(10, cx, 4);
    const int vertSpacing = MulDiv(10, cy, 8);
    const int buttonHeight = MulDiv(14, cy, 8);
    const int buttonSpacing = MulDiv(6, cx, 4);
    // Every button gets the same width: the larger of 54 horizontal units (95 pixels for cx 7) and
    // the widest caption.
    const int buttonWidth = std::max(MulDiv(54, cx, 4), in.widestButtonCaption);
    constexpr int iconSize = 32;

    int contentWidth = in.textSize.width();
    int contentHeight = in.textSize.height();
    // The icon stands left of the text, so it adds to the width; the content is at least as tall
    // as the icon.
    if (in.hasIcon) {
        contentWidth += horzSpacing + iconSize;
        contentHeight = std::max(contentHeight, iconSize);
    }
    // A negative count counts as no buttons. Example: 2 buttons 95 wide with spacing 11 make a row
    // 201 wide.
    const int n = std::max(in.buttonCount, 0);
    const int buttonRowWidth = n > 0 ? n * buttonWidth + (n - 1) * buttonSpacing : 0;

    RgnDialogLayout out;
    // The button height and vertical spacing are counted even when there are no buttons.
    out.clientSize = QSize(std::max(contentWidth, buttonRowWidth) + 2 * horzMargin,
                           buttonHeight + contentHeight + vertSpacing + 2 * vertMargin);
    int textLeft = horzMargin;
    if (in.hasIcon) {
        out.iconRect = QRect(horzMargin, vertMargin, iconSize, iconSize);
        textLeft += iconSize + horzSpacing;
    }
    // The text keeps its own size and is top-aligned with the icon, even when the icon is taller.
    out.textRect = QRect(QPoint(textLeft, vertMargin), in.textSize);
    // The row is centred; with an odd leftover, the extra pixel goes to the right side.
    int x = (out.clientSize.width() - buttonRowWidth) / 2;
    const int y = vertMargin + contentHeight + vertSpacing;
    for (int i = 0; i < n; ++i) {
        out.buttonRects.append(QRect(x, y, buttonWidth, buttonHeight));
        x += buttonWidth + buttonSpacing;
    }
    return out;
}

int PointerGrowth(TTrianglePosition pointer) {
    // Only the two pointer positions the placement uses grow the window; every other position is
    // shaped without a pointer.
    return pointer == tpTopLeft || pointer == tpBottomLeft ? BalloonShape::PointerHeight : 0;
}

int PointerChildShift(TTrianglePosition pointer) {
    // A top pointer sits above the body, so the controls move down. A bottom pointer grows the
    // window below the body and moves nothing.
    return pointer == tpTopLeft ? BalloonShape::PointerHeight : 0;
}

QPoint PointerTip(QSize windowSize, TTrianglePosition pointer) {
    switch (pointer) {
    case tpTopLeft:
        return {BalloonShape::PointerLeft, 0};
    case tpBottomLeft:
        return {BalloonShape::PointerLeft, windowSize.height() - 1};
    default:
        // QRect::center rounds down: a 300 x 120 window gives (149, 59).
        return QRect(QPoint(0, 0), windowSize).center();
    }
}

BalloonPlacement PlaceBalloon(QSize bodySize, const std::optional<BalloonAnchor>& anchor,
                              const QRect& centreOver, int xOffset, int yOffset) {
    BalloonPlacement p;
    // Without an anchor the pointer stays tpNone. A body larger than centreOver gets a top-left
    // corner left of or above it.
    if (!anchor) {
        const QPoint topLeft(centreOver.left() + (centreOver.width() - bodySize.width()) / 2,
                             centreOver.top() + (centreOver.height() - bodySize.height()) / 2);
        p.geometry = QRect(topLeft, bodySize);
        p.tip = p.geometry.center();
        return p;
    }
    // room above is measured from the top of the anchor's screen
    const int y = anchor->rect.top() - anchor->screen.top();
    const int h = bodySize.height();
    // Shifting by PointerLeft puts the tip, which sits PointerLeft from the window's left, at
    // anchor.left + xOffset.
    const int left = anchor->rect.left() + xOffset - BalloonShape::PointerLeft;
    int top;
    // The balloon goes above only when body, pointer and twice the caption height fit strictly
    // inside that room. Example: caption 23, body 120 and pointer 20 need y above 186.
    if (2 * anchor->captionHeight + h + BalloonShape::PointerHeight < y) {
        p.pointer = tpBottomLeft;
        // The window's last row, where PointerTip puts the tip, is top + h + PointerHeight - 1 =
        // anchor top - yOffset.
        top = anchor->rect.top() - yOffset - (h + BalloonShape::PointerHeight) + 1;
    } else {
        p.pointer = tpTopLeft;
        // The window's first row, and so the tip, is the control's bottom row plus yOffset.
        top = anchor->rect.top() + anchor->rect.height() + yOffset - 1;
    }
    // Both pointer sides add PointerHeight to the height, so geometry includes the pointer.
    p.geometry = QRect(left, top, bodySize.width(), h + PointerGrowth(p.pointer));
    p.tip = p.geometry.topLeft() + PointerTip(p.geometry.size(), p.pointer);
    return p;
}

namespace {

// The corner ellipse is CornerRounding wide, so each radius is half of it (5.5). The curve is
// flattened into an integer polygon before it becomes a region.
QRegion RoundedRectRegion(const QRect& rect) {
    QPainterPath path;
    const qreal radius = BalloonShape::CornerRounding / 2.0;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRegion TriangleRegion(QPoint a, QPoint b, QPoint c) {
    return QRegion(QPolygon({a, b, c}), Qt::WindingFill);
}

} // namespace

QRegion BalloonRegion(QSize windowSize, TTrianglePosition pointer) {
    using namespace BalloonShape;
    const int w = windowSize.width();
    const int h = windowSize.height();
    QRegion region;
    switch (pointer) {
    case tpTopLeft:
        // A window no taller than the pointer has no body; the region stays empty and the check
        // below throws.
        if (h > PointerHeight)
            region = RoundedRectRegion(QRect(0, PointerHeight, w, h - PointerHeight)) |
                     TriangleRegion({PointerLeft, PointerHeight}, {PointerLeft, 0},
                                    {PointerLeft + PointerWidth, PointerHeight});
        break;
    case tpBottomLeft:
        if (h > PointerHeight) {
            // b is the body's last row, so the triangle runs from there down to the window's last
            // row at x PointerLeft.
            const int b = h - PointerHeight - 1;
            region = RoundedRectRegion(QRect(0, 0, w, h - PointerHeight)) |
                     TriangleRegion({PointerLeft, b}, {PointerLeft, h - 1}, {PointerLeft + PointerWidth, b});
        }
        break;
    default:
        region = RoundedRectRegion(QRect(0, 0, w, h));
        break;
    }
    // the polygon fill leaves out the pointer's apex; the tip pixel belongs to the shape
    if (!region.isEmpty() && PointerGrowth(pointer) > 0)
        region |= QRect(PointerTip(windowSize, pointer), QSize(1, 1));
    // Example: tpTopLeft with height 20 leaves the region empty and throws.
    if (w <= 0 || region.isEmpty())
        throw EDomarixError(QStringLiteral("Не удалось построить область окна сообщения"));
    return region;
}

QRegion RegionFrame(const QRegion& region) {
    // A pixel stays in inner only when it and all four of its neighbours lie in the region.
    // Example: a 5 x 5 square keeps a 3 x 3 inner part, so the frame has 16 pixels.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) &
                          region.translated(0, 1) & region.translated(0, -1);
    return region - inner;
}
