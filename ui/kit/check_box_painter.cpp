/*
 * Draws a check box from two colours supplied by the caller and keeps no state of its own. fillFor
 * and outlineFor give the end colours for each state; a caller that fades passes the colours in
 * between to paint, where the fill's alpha also drives the check mark.
 */
#include "kit/check_box_painter.h"

#include "theme/palette.h"

#include <QPainter>
#include <QPainterPath>

namespace quillmere::ui {

QColor CheckBoxPainter::fillFor(bool ticked)
{
    return Palette::color(ticked ? Palette::accent : Palette::transparent);
}

QColor CheckBoxPainter::outlineFor(bool ticked)
{
    return Palette::color(ticked ? Palette::accent : Palette::border);
}

void CheckBoxPainter::paint(QPainter& painter, QPointF topLeft, QColor fill, QColor outline)
{
    // Paired with the restore at the end, so the caller's pen, brush and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal inset = outlineWidth / 2.0;
    const QRectF box(topLeft, QSizeF(size, size));
    painter.setPen(QPen(outline, outlineWidth));
    painter.setBrush(fill);
    // With an inset of 0.75 the path is 11.5 wide with radius 2.25, so the stroke's outer edge
    // lands on the 13-wide box with radius 3.
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);

    if (fill.alpha() > 0) {
        // The mark sits in a 9 × 9 square centred in the box.
        const QRectF mark(box.center() - QPointF(markSize / 2.0, markSize / 2.0), QSizeF(markSize, markSize));
        QPainterPath tick;
        // For a box at (0, 0) the mark's square runs from 2 to 11, and the stroke goes from (2.9,
        // 6.68) down to (5.42, 9.2) and up to (10.28, 3.98).
        tick.moveTo(mark.left() + 0.10 * markSize, mark.top() + 0.52 * markSize);
        tick.lineTo(mark.left() + 0.38 * markSize, mark.top() + 0.80 * markSize);
        tick.lineTo(mark.left() + 0.92 * markSize, mark.top() + 0.22 * markSize);
        QColor white = Palette::color(Palette::white);
        white.setAlphaF(fill.alphaF());
        painter.setPen(QPen(white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

} // namespace quillmere::ui
