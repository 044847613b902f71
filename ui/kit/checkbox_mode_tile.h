#pragma once
// A one-of-several choice (mode, conflict strategy): a 14 × 14 dot and the label on one line.
// Chosen: white centre in a 4.5-wide accent ring, label Inter 11/500 textPrimary. Not chosen:
// a 1.5-wide border ring, label Inter 11/400 textSecondary. The dot fades over 100 ms. When not
// enabled it looks the same, shows the forbidden cursor and ignores clicks.

#include "kit/kit_button.h"

namespace quillmere::ui {

class ColorTransition;

class CheckboxModeTile : public KitButton {
    Q_OBJECT
public:
    static constexpr qreal dotSize = 14.0;
    static constexpr qreal gap = 8.0;
    static constexpr int shapeHeight = 24;
    static constexpr int fadeMs = 100;

    CheckboxModeTile(const QString& label, bool selected, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;
    /// A click never chooses the tile (its caller does); the exclusive group it is in unchecks it
    /// through here when another tile is chosen.
    void nextCheckState() override;

private:
    ColorTransition* m_ring;
    ColorTransition* m_centre;
};

} // namespace quillmere::ui
