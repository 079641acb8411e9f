/*
 * Draws the inspector's four small icons with QPainter on transparent 16×16 pixmaps: a dot, a
 * padlock, a pencil and a folder. They are built once, on the first call of InspectorImage, and
 * kept in a static array whose order gives the index of each icon.
 */
#include "InspectorImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// The transparent fill leaves only the drawn shape visible on any row background.
QPixmap Canvas() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon SubRow() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(120, 140, 170));
    // A 5×5 circle whose corner is at 5.5 has its centre at 8, the middle of the 16-pixel canvas.
    g.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return QIcon(p);
}

QIcon ReadOnlyValue() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(110, 110, 110), 1.5));
    g.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
    // ellipse.
    g.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16); // shackle of a padlock
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(150, 150, 150));
    g.drawRoundedRect(QRectF(3, 7, 10, 7), 1.5, 1.5);
    return QIcon(p);
}

QIcon EditableValue() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath pencil;
    pencil.moveTo(3, 13);
    pencil.lineTo(4, 10);
    pencil.lineTo(11, 3);
    pencil.lineTo(13, 5);
    pencil.lineTo(6, 12);
    pencil.closeSubpath();
    g.setPen(QPen(QColor(40, 100, 40), 1));
    g.setBrush(QColor(90, 170, 70));
    g.drawPath(pencil);
    return QIcon(p);
}

QIcon Group() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(170, 120, 30), 1));
    g.setBrush(QColor(240, 200, 90));
    QPainterPath folder;
    folder.moveTo(1.5, 4);
    folder.lineTo(6, 4);
    folder.lineTo(7.5, 5.5);
    folder.lineTo(14.5, 5.5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    g.drawPath(folder);
    return QIcon(p);
}

} // namespace

QIcon InspectorImage(int index) {
    // The local static is initialised on the first call only, and its order fixes the indexes 0 to
    // 3.
    static const std::array<QIcon, 4> images = {SubRow(), ReadOnlyValue(), EditableValue(), Group()};
    // For example, −1 or 4 gives a null QIcon instead of reading past the array.
    if (index < 0 || index >= static_cast<int>(images.size()))
        return {};
    return images[static_cast<size_t>(index)];
}
