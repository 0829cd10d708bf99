/*
 * Paints the marks that show a severity: a triangle for a warning, a circle otherwise, with a sign
 * on top. severityIcon has drawMark paint each size separately instead of scaling one picture, and
 * drawMark takes its ground and sign colours from the two colour functions.
 */
#include "ui/SeverityIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawMark(Severity severity, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below use a 16 by 16 grid; at size 32 the factor is 2, so the same coordinates
    // fill the pixmap.
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(severityColour(severity));
    if (severity == Severity::Warning) {
        QPainterPath triangle;
        triangle.moveTo(8, 1);
        triangle.lineTo(15.5, 14.5);
        triangle.lineTo(0.5, 14.5);
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        p.drawEllipse(QRectF(1, 1, 14, 14));
    }
    // The sign: "!" for an error or a warning, "i" for a note.
    p.setBrush(severitySignColour(severity));
    if (severity == Severity::Note) {
        p.drawRect(QRectF(7, 7, 2, 5));
        p.drawEllipse(QRectF(7, 3.5, 2, 2));
    } else {
        // The triangle is narrow at the top, so its sign starts 2 units lower: bar 5.5 to 11, dot
        // 12 to 14, above the base at 14.5.
        const qreal top = severity == Severity::Warning ? 5.5 : 3.5;
        p.drawRect(QRectF(7, top, 2, 5.5));
        p.drawEllipse(QRectF(7, top + 6.5, 2, 2));
    }
    return pixmap;
}

} // namespace

QColor severityColour(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QColor(0xf0, 0x55, 0x5a);
    case Severity::Warning:
        return QColor(0xf1, 0xc2, 0x1b);
    case Severity::Note:
        return QColor(0x45, 0x89, 0xff);
    }
    return {};
}

QColor severitySignColour(Severity severity)
{
    return severity == Severity::Warning ? QColor(0x15, 0x18, 0x1b) : QColor(Qt::white);
}

QIcon severityIcon(Severity severity)
{
    QIcon icon;
    icon.addPixmap(drawMark(severity, 16));
    icon.addPixmap(drawMark(severity, 32));
    return icon;
}

QIcon blankMarkIcon()
{
    // A transparent pixmap, unlike a null icon, still takes up a mark's room.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}
