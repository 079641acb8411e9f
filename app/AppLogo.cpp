/*
 * Paints the 48 × 48 logo at run time into a transparent pixmap: a blue rounded square with a
 * white house on it, a triangular roof over a rectangle, cut by three blue squares for two windows
 * and a door.
 */
#include "AppLogo.h"

#include <QPainter>
#include <QPainterPath>

QPixmap AppLogo() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor blue(38, 92, 160);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 8, 8);

    QPainterPath roof;
    roof.moveTo(24, 8);
    roof.lineTo(41, 23);
    roof.lineTo(7, 23);
    roof.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(roof);
    p.drawRect(QRectF(12, 23, 24, 17));
    p.setBrush(blue);
    p.drawRect(QRectF(16, 27, 6, 6));
    p.drawRect(QRectF(26, 27, 6, 6));
    p.drawRect(QRectF(21, 34, 6, 6));
    return pixmap;
}
