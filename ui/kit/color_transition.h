#pragma once
// A colour that fades linearly to each new target over a fixed duration, repainting its widget
// on every step. The first target is taken at once; later ones fade.

#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QWidget;

namespace quillmere::ui {

class ColorTransition : public QObject {
    Q_OBJECT
public:
    ColorTransition(QWidget* owner, int durationMs);

    /// Fades to `target` (or jumps when `animate` is false or nothing was set yet).
    void setTarget(QColor target, bool animate = true);
    /// The colour to paint now.
    QColor current() const { return m_current; }
    /// The colour being faded to.
    QColor target() const { return m_target; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    int duration() const { return m_animation.duration(); }

private:
    QWidget* m_owner;
    QVariantAnimation m_animation;
    QColor m_current;
    QColor m_target;
    bool m_initialised = false;
};

} // namespace quillmere::ui
