/*
 * Paints a rounded track with a fill over its left part and tells assistive technology when the
 * fraction changes. setProgress() stores the state that paintEvent() draws, and the constructor
 * makes sure the accessible interface is registered.
 */
#include "view/progress_track.h"

#include "theme/palette.h"
#include "view/progress_track_accessible.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

namespace quillmere::ui {

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent), m_fill(Palette::accent)
{
    setFixedSize(trackWidth, trackHeight + 4);
    ProgressTrackAccessible::installFactory();
}

void ProgressTrack::setProgress(double fraction, QRgb fill)
{
    if (fraction == m_fraction && fill == m_fill) {
        return;
    }
    // Compared before the fraction is overwritten; a change of colour alone repaints but announces
    // nothing.
    const bool valueChanged = fraction != m_fraction;
    m_fraction = fraction;
    m_fill = fill;
    update();
    if (valueChanged) {
        QAccessibleValueChangeEvent event(this, static_cast<int>(std::lround(fraction * 100.0)));
        QAccessible::updateAccessibility(&event);
    }
}

void ProgressTrack::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, (height() - trackHeight) / 2.0, width(), trackHeight);
    const qreal r = trackHeight / 2.0;
    painter.setBrush(Palette::color(Palette::border));
    painter.drawRoundedRect(track, r, r);
    if (m_fraction > 0.0) {
        QRectF filled = track;
        // Never narrower than the track is high, so the ends stay round: 1% of 96 is 0.96 and is
        // drawn 4 wide, 50% is drawn 48 wide.
        filled.setWidth(std::max(trackHeight * 1.0, track.width() * m_fraction));
        painter.setBrush(Palette::color(m_fill));
        painter.drawRoundedRect(filled, r, r);
    }
}

} // namespace quillmere::ui
