#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <optional>

class QFontMetrics;

// Geometry of the balloon message dialog: layout of its controls, placement next to an anchor
// control and the window shape. Everything here is computed from plain values so that it can be
// checked without a window.

// Where the balloon's pointer tip is. The program uses tpNone, tpTopLeft (tip on the upper edge,
// the balloon hangs below the anchor) and tpBottomLeft (tip on the lower edge, the balloon stands
// above the anchor); the other positions are shaped like tpNone.
enum TTrianglePosition {
    tpNone,
    tpLeftTop,
    tpLeftBottom,
    tpTopLeft,
    tpTopRight,
    tpRightTop,
    tpRightBottom,
    tpBottomLeft,
    tpBottomRight
};

namespace BalloonShape {
constexpr int CornerRounding = 11; // width and height of the corner ellipse
constexpr int PointerHeight = 20;
constexpr int PointerWidth = 10;
constexpr int PointerLeft = 40; // x of the pointer's vertical edge (and of the tip)
} // namespace BalloonShape

// The font's average character width (the 52 letters A-Z, a-z divided by 52) and height.
struct RgnDialogMetrics {
    int cx = 0;
    int cy = 0;
};
RgnDialogMetrics MeasureDialogFont(const QFontMetrics& fm);

// Message texts use "\r\n" (or "\r") as line break; the dialog shows them as plain line breaks.
QString NormalizeMessageText(const QString& text);

// The size of the text block: the text word-wrapped to maxWidth with tabs expanded.
QSize MeasureMessageText(const QFontMetrics& fm, const QString& text, int maxWidth);

// The part of a text block the dialog shows at once: the whole block when it fits into `room`;
// otherwise as much as fits, the text scrolling inside, with room for the scroll bars it then needs
// (`scrollBarExtent` wide each).
QSize FitMessageText(QSize textSize, QSize room, int scrollBarExtent);

// A button caption's width plus 8 pixels: the least width of a button showing it.
int MeasureButtonCaption(const QFontMetrics& fm, const QString& caption);

struct RgnDialogLayoutInput {
    RgnDialogMetrics metrics;
    QSize textSize;              // from MeasureMessageText
    bool hasIcon = false;        // a 32 x 32 icon left of the text
    int buttonCount = 1;         // buttons in the row
    int widestButtonCaption = 0; // the largest MeasureButtonCaption of the buttons shown
};

// Client-area layout of the dialog without pointer.
struct RgnDialogLayout {
    QSize clientSize;
    QRect iconRect; // null without icon
    QRect textRect;
    QList<QRect> buttonRects; // left to right
};
RgnDialogLayout LayoutRgnDialog(const RgnDialogLayoutInput& input);

// The anchor control the pointer points at, in screen coordinates.
struct BalloonAnchor {
    QRect rect;        // the control's rectangle
    QRect screen;      // the screen the control is on
    int captionHeight; // the system's window caption height
};

struct BalloonPlacement {
    TTrianglePosition pointer = tpNone;
    QRect geometry; // the window in screen coordinates, pointer included
    QPoint tip;     // the pointer tip in screen coordinates (geometry's centre for tpNone)
};

// Places a balloon whose body (the dialog without pointer) has the size bodySize. Without an anchor
// the balloon is centred over centreOver (the main window, or the screen). With an anchor it stands
// above the control when there is room (tip yOffset pixels above the control's top edge, i.e. with
// -10 ten pixels below it), else it hangs below (tip at the control's bottom edge + yOffset - 1);
// the tip is xOffset pixels right of the control's left edge. The result is not clamped to the screen.
BalloonPlacement PlaceBalloon(QSize bodySize, const std::optional<BalloonAnchor>& anchor,
                              const QRect& centreOver, int xOffset, int yOffset);

// How far the window grows for a pointer, and how far its child controls move down.
int PointerGrowth(TTrianglePosition pointer);
int PointerChildShift(TTrianglePosition pointer);

// The pointer tip in window coordinates.
QPoint PointerTip(QSize windowSize, TTrianglePosition pointer);

// The window shape: a rounded rectangle, joined by the pointer triangle. Throws EDomarixError when
// no shape can be built (an empty window).
QRegion BalloonRegion(QSize windowSize, TTrianglePosition pointer);

// The 1-pixel frame along the inside of a region: its pixels that touch a pixel outside it.
QRegion RegionFrame(const QRegion& region);
