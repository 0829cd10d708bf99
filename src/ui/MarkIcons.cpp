/*
 * Paints the marks for message severities and package states and hands them out as icons. A
 * painting function works in 16-unit coordinates and is run by one template at two pixel sizes;
 * the colours it uses come from the same functions other code can call. The icons sit in
 * function-local statics, made at the first request, so a QGuiApplication has to exist by then, as
 * QPixmap needs one.
 */
#include "ui/MarkIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// A mark drawn by paint on a 16-unit square, at 16 and 32 pixels.
template <typename Paint> QIcon drawnIcon(Paint paint)
{
    QIcon icon;
    // At size 32 the scale is 2.0, so an ellipse at 1, 1 sized 14 by 14 covers pixels 2 to 30; at
    // 16 it covers 1 to 15.
    for (const int size : { 16, 32 }) {
        QPixmap pixmap(size, size);
        // A new QPixmap holds undefined pixels, so without this the corners around a mark could
        // show garbage.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        paint(p);
        // Painting ends before the pixmap is shared with the icon, as a pixmap should not be
        // copied while a painter is active on it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void drawMark(QPainter &p, Severity severity)
{
    // Without an outline the shapes keep exactly the given size; the setting holds for the sign
    // below as well.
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
        // The triangle is narrow at its top, so its sign sits 2 units lower: the bar runs from 5.5
        // to 11 and the dot from 12 to 14, just above the base at 14.5. On the disc the bar runs
        // from 3.5 to 9 and the dot from 10 to 12.
        const qreal top = severity == Severity::Warning ? 5.5 : 3.5;
        p.drawRect(QRectF(7, top, 2, 5.5));
        p.drawEllipse(QRectF(7, top + 6.5, 2, 2));
    }
}

void drawState(QPainter &p, PackageState state)
{
    const QColor colour = packageStateColour(state);
    switch (state) {
    case PackageState::UpToDate: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(5, 8.2), QPointF(7.2, 10.4), QPointF(11, 5.8) }));
        break;
    }
    case PackageState::SourcesChanged:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case PackageState::NeverCompiled:
        // The 2-unit pen is centred on a circle from 3 to 13, so the ring's outer edge reaches
        // from 2 to 14, level with the filled discs.
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    case PackageState::NoSources:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
        break;
    case PackageState::Missing:
        drawMark(p, Severity::Error);
        break;
    }
}

} // namespace

QColor packageStateColour(PackageState state)
{
    switch (state) {
    case PackageState::UpToDate:
        return QColor(0x42, 0xbe, 0x65);
    case PackageState::SourcesChanged:
    case PackageState::NeverCompiled:
        return severityColour(Severity::Note);
    case PackageState::NoSources:
        return QColor(0x8d, 0x8d, 0x8d);
    case PackageState::Missing:
        return severityColour(Severity::Error);
    }
    // Reached only with a value outside the enum; the default QColor is an invalid colour.
    return {};
}

QIcon packageStateIcon(PackageState state)
{
    const auto draw = [](PackageState s) { return drawnIcon([s](QPainter &p) { drawState(p, s); }); };
    // Drawn once each, as the severity marks: the list asks for one a package at every
    // refresh of its marks.
    static const QIcon icons[] = { draw(PackageState::UpToDate), draw(PackageState::SourcesChanged),
        draw(PackageState::NeverCompiled), draw(PackageState::NoSources), draw(PackageState::Missing) };
    // The enumerator's number is the index, so the array has to keep the order of those numbers,
    // and a new state needs its entry here as well as in both switches.
    return icons[int(state)];
}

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
    const auto draw = [](Severity s) { return drawnIcon([s](QPainter &p) { drawMark(p, s); }); };
    // Drawn once each: views ask for them with every row they paint.
    static const QIcon icons[] = { draw(Severity::Error), draw(Severity::Warning), draw(Severity::Note) };
    // Indexed by the enumerator's number like the state icons, so the entries must stay in that
    // order.
    return icons[int(severity)];
}

QIcon blankMarkIcon()
{
    static const QIcon blank = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return blank;
}
