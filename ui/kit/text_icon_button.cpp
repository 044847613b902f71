/*
 * Draws a flat button whose background fades in under the pointer. Hover, press and interactivity
 * changes in KitButton end in refreshLook(), which hands targetFill() to the ColorTransition;
 * paintEvent() then draws its current colour, the IconLabel content and the focus ring.
 */
#include "kit/text_icon_button.h"

#include "kit/color_transition.h"
#include "kit/icon_label.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

constexpr qreal glyphSize = 12.0;
constexpr qreal iconGap = 4.0;

QFont labelFont()
{
    return Fonts::inter(11.5, 400);
}

} // namespace

TextIconButton::TextIconButton(const QString& label, char16_t icon, QWidget* parent)
    : KitButton(parent)
    , m_icon(icon)
    , m_fill(new ColorTransition(this, fadeMs))
{
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Sets the first fill without a fade. refreshLook() is pure virtual in KitButton, so the base
    // constructor cannot do this.
    refreshLook(false);
}

void TextIconButton::setIcon(char16_t icon)
{
    m_icon = icon;
    // A change to or from 0 adds or removes the icon's room, so the size hint may change.
    updateGeometry();
    update();
}

QColor TextIconButton::targetFill() const
{
    // KitButton tracks hover on a non-interactive button too, so both flags are tested.
    return Palette::color(isHovered() && isInteractive() ? Palette::surfaceRaised : Palette::transparent);
}

void TextIconButton::refreshLook(bool animate)
{
    m_fill->setTarget(targetFill(), animate);
}

QSize TextIconButton::sizeHint() const
{
    const QSizeF content = IconLabel(m_icon, glyphSize, iconGap, labelFont(), text()).naturalSize();
    // A content width of 75 gives 75 + 16 + 4 = 95, and the height is 26 + 4 = 30.
    return {static_cast<int>(std::ceil(content.width())) + 2 * horizontalPadding + 2 * focusMargin,
            shapeHeight + 2 * focusMargin};
}

void TextIconButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill->current());
    painter.drawRoundedRect(shape, radius, radius);
    const QColor content = Palette::color(isInteractive() ? Palette::textSecondary : Palette::textMuted);
    IconLabel(m_icon, glyphSize, iconGap, labelFont(), text())
        .paint(painter, shape.adjusted(horizontalPadding, 0, -horizontalPadding, 0), content, content);
    paintFocusRing(painter, shape, radius);
}

} // namespace quillmere::ui
