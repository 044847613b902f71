#pragma once
// The large action button (flatten, cancel, undo): height 36, radius 6, icon 14 + 6 + label in
// Inter 12.5/500. Without an action it is disabled. Styles: plain, primary (accent) and danger
// (red). Fill and outline fade over 110 ms.

#include "kit/kit_button.h"

#include <QColor>

namespace quillmere::ui {

class ColorTransition;

class AppButton : public KitButton {
    Q_OBJECT
public:
    static constexpr int shapeHeight = 36;
    static constexpr qreal radius = 6.0;
    static constexpr int fadeMs = 110;
    static constexpr int horizontalPadding = 16;

    /// How the button stands out: not at all, as the main action, or as one that stops or destroys.
    enum class Style { plain, primary, danger };

    AppButton(const QString& label, char16_t icon, Style style = Style::plain, QWidget* parent = nullptr);

    void setIcon(char16_t icon);
    void setStyle(Style style);
    Style style() const { return m_style; }

    /// Colours the button is heading for in its current state.
    QColor targetFill() const;
    QColor targetOutline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    QColor contentColor() const;

    char16_t m_icon;
    Style m_style;
    ColorTransition* m_fill;
    ColorTransition* m_outline;
};

} // namespace quillmere::ui
