#pragma once
// A small chip that picks the file list's category filter. Selected: accentTint fill, accent at
// 0.5 outline, label Inter 10/500 accent. Otherwise: surface fill, border outline, label Inter
// 10/400 textSecondary. Radius 4, 1-pixel outline, 100 ms fade, no hover look; always clickable.

#include "kit/kit_button.h"

namespace quillmere::ui {

class ColorTransition;

class CategoryPill : public KitButton {
    Q_OBJECT
public:
    static constexpr int shapeHeight = 24;
    static constexpr qreal radius = 4.0;
    static constexpr int fadeMs = 100;
    static constexpr int horizontalPadding = 10;

    CategoryPill(const QString& label, bool selected, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QColor targetFill() const;
    QColor targetOutline() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    ColorTransition* m_fill;
    ColorTransition* m_outline;
};

} // namespace quillmere::ui
