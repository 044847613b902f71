/*
 * Draws a spinner whose angle is advanced by a timer and read back by the paint handler; show and
 * hide events start and stop that timer.
 */
#include "view/busy_indicator.h"

#include "theme/palette.h"

#include <QPainter>

namespace quillmere::ui {

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 45 steps of 8 degrees make a turn, about 720 ms at 16 ms a step.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPen pen(Palette::color(Palette::withOpacity(Palette::accent, 0.2)), 2.5);
    painter.setPen(pen);
    painter.drawEllipse(ring);
    pen.setColor(Palette::color(Palette::accent));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so the negated
    // angle turns clockwise: 90 starts at six o'clock.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace quillmere::ui
