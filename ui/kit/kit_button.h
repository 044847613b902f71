#pragma once
// Base of every clickable control of the kit. It is a QAbstractButton, so a click is a press
// and a release on the control, a press dragged off it is cancelled, and Space activates it.
// Its owner connects to clicked() (and toggled() for check-like controls). On top of that it adds:
//  - the "interactive" flag: a control that is not interactive keeps its look and its hover
//    tracking, shows the forbidden cursor, takes no focus and ignores clicks, keys, shortcuts
//    and assistive technology;
//  - hover tracking through enter/leave events (also cleared when a press is dragged off);
//  - Enter/Return activation and a 1-pixel accent focus ring when focused from the keyboard;
//  - an accessibility interface with a role, the label as name and checked/disabled states.
// Subclasses paint themselves and call refreshLook() whenever their colours may have changed.

#include <QAbstractButton>
#include <QAccessible>
#include <QRectF>

class QPainter;

namespace quillmere::ui {

class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitButton(QWidget* parent = nullptr);

    /// Space around the drawn shape that holds the focus ring.
    static constexpr int focusMargin = 2;

    /// Shows `label` as the control's text and lays the control out anew for its width.
    void setLabel(const QString& label);

    /// Lets a person click the control, or not; a control that is not interactive keeps its place
    /// and label and shows why it is there, unlike a hidden one.
    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }
    bool isHovered() const { return m_hovered; }
    /// A press is held on the control (and the pointer is still over it).
    bool isPressed() const { return isDown(); }
    /// The focus ring shows: the control has focus and got it from the keyboard.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    /// Focus gained this way shows the focus ring (Tab, Shift+Tab, a shortcut).
    static bool isKeyboardFocusReason(Qt::FocusReason reason);

    /// The role that assistive technology reports for this control.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }

protected:
    /// Re-evaluates colours from the current flags; `animate` is false for changes of the
    /// control's description that should not fade (first placement).
    virtual void refreshLook(bool animate) = 0;
    /// The rectangle of the drawn shape (the widget minus the focus margin).
    QRectF shapeRect() const;
    /// Paints the focus ring around `shape` with the given corner radius, if focused.
    void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius) const;

    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    /// The value a check-like control shows belongs to its caller: a click never toggles it.
    void nextCheckState() override {}

private:
    void setHovered(bool hovered);

    bool m_interactive = true;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

} // namespace quillmere::ui
