#pragma once
// An on/off option: the 13 × 13 check box and the label in Inter 11 regular, textPrimary when
// on and textSecondary when off. The box fades over 100 ms. When not enabled it looks the same,
// shows the forbidden cursor and ignores clicks.

#include "kit/kit_button.h"

namespace quillmere::ui {

class ColorTransition;

class CheckboxOptionTile : public KitButton {
    Q_OBJECT
public:
    static constexpr qreal gap = 8.0;
    static constexpr int shapeHeight = 24;

    CheckboxOptionTile(const QString& label, bool value, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return isChecked(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    ColorTransition* m_fill;
    ColorTransition* m_outline;
};

} // namespace quillmere::ui
