#pragma once
// The small button beside folder paths ("Set different", "Clear"): icon 12 + 4 + label in
// Inter 11.5, both textSecondary; transparent, surfaceRaised while hovered (100 ms fade);
// radius 5; as wide as its content. Without an action it is disabled: textMuted, no hover.

#include "kit/kit_button.h"

namespace quillmere::ui {

class ColorTransition;

class TextIconButton : public KitButton {
    Q_OBJECT
public:
    static constexpr int shapeHeight = 26;
    static constexpr qreal radius = 5.0;
    static constexpr int fadeMs = 100;
    static constexpr int horizontalPadding = 8;

    TextIconButton(const QString& label, char16_t icon, QWidget* parent = nullptr);

    void setIcon(char16_t icon);
    QColor targetFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    char16_t m_icon;
    ColorTransition* m_fill;
};

} // namespace quillmere::ui
