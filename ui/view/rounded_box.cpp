/*
 * Draws a filled, framed rounded rectangle behind its children, and repaints on a colour change
 * only if a colour differs.
 */
#include "view/rounded_box.h"

#include "theme/palette.h"

#include <QPainter>

namespace quillmere::ui {

RoundedBox::RoundedBox(qreal radius, QRgb fill, QRgb frame, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(Palette::color(fill))
    , m_frame(Palette::color(frame))
{
}

void RoundedBox::setColours(QColor fill, QColor frame)
{
    if (fill == m_fill && frame == m_frame) {
        return;
    }
    m_fill = fill;
    m_frame = frame;
    update();
}

void RoundedBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(m_frame, 1.0));
    painter.setBrush(m_fill);
    // The 1-pixel pen is centred on the path, so half a pixel of inset keeps the whole frame
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace quillmere::ui
