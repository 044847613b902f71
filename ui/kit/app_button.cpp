/*
 * Draws a button of icon and label whose colours follow its style and state. targetFill and
 * targetOutline work out the colours to head for, refreshLook hands them to two ColorTransitions,
 * and paintEvent draws the colours these hold at that moment. The colour of icon and label has no
 * transition and is worked out at each paint. sizeHint and paintEvent build the same IconLabel, so
 * the measured and the drawn content agree.
 */
#include "kit/app_button.h"

#include "kit/color_transition.h"
#include "kit/icon_label.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

QFont labelFont()
{
    return Fonts::inter(12.5, 500);
}

constexpr qreal glyphSize = 14.0;
constexpr qreal iconGap = 6.0;

} // namespace

AppButton::AppButton(const QString& label, char16_t icon, Style style, QWidget* parent)
    : KitButton(parent)
    , m_icon(icon)
    , m_style(style)
    , m_fill(new ColorTransition(this, fadeMs))
    , m_outline(new ColorTransition(this, fadeMs))
{
    setText(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Sets the first colours without a fade. It uses both transitions, so it has to come after
    // they are created.
    refreshLook(false);
}

void AppButton::setIcon(char16_t icon)
{
    m_icon = icon;
    // The preferred width is measured with the icon, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void AppButton::setStyle(Style style)
{
    if (style != m_style) {
        m_style = style;
        refreshLook(true);
    }
}

QColor AppButton::targetFill() const
{
    // A pressed button loses its hover colour, which makes the press visible while the pointer is
    // still over it.
    const bool lit = isHovered() && !isPressed();
    // Tested before the style, so a button that cannot be used looks the same in every style.
    if (!isInteractive()) {
        return Palette::color(Palette::surface);
    }
    switch (m_style) {
    case Style::danger:
        return Palette::color(lit ? Palette::dangerRedHover : Palette::dangerRed);
    case Style::primary:
        return Palette::color(lit ? Palette::accentHover : Palette::accent);
    case Style::plain:
        break;
    }
    return Palette::color(lit ? Palette::surfaceRaised : Palette::transparent);
}

QColor AppButton::targetOutline() const
{
    if (!isInteractive()) {
        return Palette::color(Palette::withOpacity(Palette::border, 0.5));
    }
    if (m_style != Style::plain) {
        return Palette::color(Palette::transparent);
    }
    return Palette::color(Palette::border);
}

QColor AppButton::contentColor() const
{
    if (!isInteractive()) {
        return Palette::color(Palette::textMuted);
    }
    if (m_style != Style::plain) {
        return Palette::color(Palette::white);
    }
    return Palette::color(Palette::textSecondary);
}

void AppButton::refreshLook(bool animate)
{
    m_fill->setTarget(targetFill(), animate);
    m_outline->setTarget(targetOutline(), animate);
    // The content colour is outside the transitions, so a repaint is requested here as well.
    update();
}

QSize AppButton::sizeHint() const
{
    const QSizeF content = IconLabel(m_icon, glyphSize, iconGap, labelFont(), text()).naturalSize();
    // The text width is fractional and is rounded up so the label is not cut short: 70.2 becomes
    // 71, plus 32 of padding and the focus margin on both sides.
    const int width = static_cast<int>(std::ceil(content.width())) + 2 * horizontalPadding + 2 * focusMargin;
    return {width, shapeHeight + 2 * focusMargin};
}

QSize AppButton::minimumSizeHint() const
{
    // Leaves room for the padding and the icon's 14 pixels, but none for the label.
    return {2 * horizontalPadding + 2 * focusMargin + static_cast<int>(glyphSize), shapeHeight + 2 * focusMargin};
}

void AppButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF shape = shapeRect();

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill->current());
    painter.drawRoundedRect(shape, radius, radius);
    if (m_outline->current().alpha() > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_outline->current(), 1.0));
        // A 1-pixel pen is centred on its path, so the path is moved in by half a pixel to keep
        // the line within the shape. The radius shrinks by the same half, which keeps the corners
        // concentric with the fill.
        painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    const QColor content = contentColor();
    IconLabel(m_icon, glyphSize, iconGap, labelFont(), text())
        .paint(painter, shape.adjusted(horizontalPadding, 0, -horizontalPadding, 0), content, content);
    paintFocusRing(painter, shape, radius);
}

} // namespace quillmere::ui
