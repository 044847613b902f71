#include "kit/kit_button.h"

#include "kit/kit_accessible.h"
#include "theme/palette.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillmere::ui {

KitButton::KitButton(QWidget* parent) : QAbstractButton(parent)
{
    KitAccessible::installFactory();
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(true);
    // Tab focus only: a mouse click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, [this] { refreshLook(true); });
    connect(this, &QAbstractButton::released, this, [this] { refreshLook(true); });
}

void KitButton::setLabel(const QString& label)
{
    setText(label);
    updateGeometry();
    update();
}

void KitButton::setInteractive(bool interactive)
{
    if (interactive == m_interactive) {
        return;
    }
    m_interactive = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    if (!interactive) {
        setDown(false);
        if (hasFocus()) {
            clearFocus();
        }
    }
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent accessibleEvent(this, changed);
    QAccessible::updateAccessibility(&accessibleEvent);
    refreshLook(true);
    update();
}

QRectF KitButton::shapeRect() const
{
    return QRectF(rect()).adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
}

void KitButton::paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius) const
{
    if (!showsFocusRing()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Two pixels in the focus margin: a light outer line that stands out on the page, and a dark
    // inner one that stands out on any fill, the accent of the main button too.
    const struct {
        qreal grow;
        QRgb colour;
    } lines[] = {{focusMargin - 0.5, Palette::textPrimary}, {focusMargin - 1.5, Palette::background}};
    for (const auto& line : lines) {
        painter.setPen(QPen(Palette::color(line.colour), 1.0));
        painter.drawRoundedRect(shape.adjusted(-line.grow, -line.grow, line.grow, line.grow), radius + line.grow,
                                radius + line.grow);
    }
    painter.restore();
}

bool KitButton::event(QEvent* event)
{
    // A control that is not interactive swallows double clicks and its shortcut too.
    if (!m_interactive && (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::Shortcut)) {
        return true;
    }
    return QAbstractButton::event(event);
}

void KitButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void KitButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void KitButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_interactive) {
        QAbstractButton::mouseMoveEvent(event);
    } else {
        event->accept();
    }
    // While a press is held Qt delivers no leave event; track the pointer here so that a press
    // dragged off the control also clears the hover look.
    if (event->buttons() != Qt::NoButton) {
        setHovered(rect().contains(event->position().toPoint()));
    }
    refreshLook(true);
}

void KitButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void KitButton::focusInEvent(QFocusEvent* event)
{
    // Focus that a window takes back on activation keeps the ring as it was.
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        m_keyboardFocus = KitButton::isKeyboardFocusReason(event->reason());
    }
    QAbstractButton::focusInEvent(event);
    update();
}

void KitButton::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        m_keyboardFocus = false;
    }
    QAbstractButton::focusOutEvent(event);
    update();
}

bool KitButton::isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void KitButton::setHovered(bool hovered)
{
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    refreshLook(true);
    update();
}

} // namespace quillmere::ui
