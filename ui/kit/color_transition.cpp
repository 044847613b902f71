/*
 * Holds the colour a widget paints with and moves it towards the last target: setTarget picks the
 * two ends of the fade, and the animation's steps write the current colour and ask the owner to
 * repaint.
 */
#include "kit/color_transition.h"

#include <QWidget>

namespace quillmere::ui {

ColorTransition::ColorTransition(QWidget* owner, int durationMs) : QObject(owner), m_owner(owner)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_current = value.value<QColor>();
        m_owner->update();
    });
}

void ColorTransition::setTarget(QColor target, bool animate)
{
    // Setting the same target again leaves a running fade alone instead of restarting it.
    if (m_initialised && target == m_target) {
        return;
    }
    m_target = target;
    if (!m_initialised || !animate) {
        m_initialised = true;
        m_animation.stop();
        m_current = target;
        m_owner->update();
        return;
    }
    // Fading to or from "no fill" keeps the other end's hue, so the fade never passes through
    // a dark, half-transparent black.
    QColor start = m_current;
    QColor end = target;
    if (start.alpha() == 0) {
        start = QColor(end.red(), end.green(), end.blue(), 0);
    }
    if (end.alpha() == 0) {
        end = QColor(start.red(), start.green(), start.blue(), 0);
    }
    // start() does nothing on a running animation, so it is stopped first; the new fade then
    // begins at the colour reached so far.
    m_animation.stop();
    m_animation.setStartValue(start);
    m_animation.setEndValue(end);
    m_animation.start();
}

} // namespace quillmere::ui
