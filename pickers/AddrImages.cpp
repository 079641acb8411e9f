/*
 * Draws the address-tree images in code, as 16×16 antialiased pixmaps on a transparent background,
 * and hands them out as icons. AddrImage keeps one icon per index in a function-local array. It
 * draws an image only the first time its index is asked for, and later calls return the stored
 * icon. Draw chooses the figure by index; the city, building and new-building images share House.
 */
#include "AddrImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

const int Size = 16;

QPixmap Blank() {
    QPixmap p(Size, Size);
    p.fill(Qt::transparent);
    return p;
}

// The roof is a triangle from the top down to 45% of the height. The wall is 70% wide, inset 15%
// from the left, and fills the rest of the height. Example: r = (1.5, 1.5, 13, 13) puts the apex
// at (8, 1.5), the eaves at y 7.35 and the wall from x 3.45 to 12.55.
void House(QPainter& g, const QColor& wall, const QColor& roof, const QRectF& r) {
    QPainterPath roofPath;
    roofPath.moveTo(r.left(), r.top() + r.height() * 0.45);
    roofPath.lineTo(r.center().x(), r.top());
    roofPath.lineTo(r.right(), r.top() + r.height() * 0.45);
    roofPath.closeSubpath();
    g.setPen(roof.darker(140));
    g.setBrush(roof);
    g.drawPath(roofPath);
    const QRectF body(r.left() + r.width() * 0.15, r.top() + r.height() * 0.45, r.width() * 0.7,
                      r.height() * 0.55);
    g.setPen(wall.darker(150));
    g.setBrush(wall);
    g.drawRect(body);
}

QPixmap Draw(int index) {
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: // region: a globe
        g.setPen(QColor(30, 90, 160));
        g.setBrush(QColor(120, 180, 235));
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        g.drawEllipse(QRectF(5, 1.5, 6, 13));
        break;
    case 1: // district: a folder
        g.setPen(QColor(160, 120, 30));
        g.setBrush(QColor(240, 200, 90));
        g.drawRect(QRectF(1.5, 4.5, 13, 9));
        g.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case 2: // city or settlement: two houses
        House(g, QColor(230, 230, 230), QColor(200, 80, 60), QRectF(0.5, 4.5, 9, 10));
        House(g, QColor(250, 240, 200), QColor(170, 60, 50), QRectF(6.5, 1.5, 9, 13));
        break;
    case 3: // building
        House(g, QColor(250, 240, 200), QColor(190, 70, 50), QRectF(1.5, 1.5, 13, 13));
        break;
    case 4: // street
        g.setPen(QPen(QColor(110, 110, 110), 3));
        g.drawLine(QPointF(2, 14), QPointF(14, 2));
        break;
    case 5: // new building
        House(g, QColor(250, 240, 200), QColor(190, 70, 50), QRectF(0.5, 2.5, 11, 12));
        g.setPen(QPen(QColor(20, 140, 40), 2));
        g.drawLine(QPointF(12.5, 1), QPointF(12.5, 8));
        g.drawLine(QPointF(9, 4.5), QPointF(16, 4.5));
        break;
    default:
        break;
    }
    return p;
}

} // namespace

QIcon AddrImage(int index) {
    static std::array<QIcon, 6> icons;
    // The range check also turns the −1 from AddrNodeImage into a null icon.
    if (index < 0 || index >= static_cast<int>(icons.size()))
        return {};
    QIcon& icon = icons[static_cast<size_t>(index)];
    // A null entry marks an index that has not been drawn yet.
    if (icon.isNull())
        icon = QIcon(Draw(index));
    return icon;
}
