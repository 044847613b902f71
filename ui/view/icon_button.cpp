/*
 * Draws a single icon glyph as a button whose colour follows the hover state. refreshLook() only
 * asks for a repaint, and paintEvent() then reads the current state afresh.
 */
#include "view/icon_button.h"

#include "theme/fonts.h"
#include "theme/palette.h"

#include <QPainter>

#include <cmath>

namespace quillmere::ui {

IconButton::IconButton(char16_t glyph, qreal glyphSize, const QString& name, QWidget* parent)
    : KitButton(parent)
    , m_glyph(glyph)
    , m_glyphSize(glyphSize)
{
    // The name is never painted here; as the button's text it is what assistive tools can read
    // out.
    setText(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor IconButton::glyphColour() const
{
    return Palette::color(isHovered() ? Palette::textSecondary : Palette::textMuted);
}

QSize IconButton::sizeHint() const
{
    // A fractional glyph size is rounded up so the glyph is not clipped: 14.5 gives 15 + 4, plus
    // the focus margin on both sides.
    const int side = static_cast<int>(std::ceil(m_glyphSize)) + 4 + 2 * focusMargin;
    return {side, side};
}

void IconButton::refreshLook(bool /*animate*/)
{
    update();
}

void IconButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    // Without the icon font the glyph is left out, but the focus ring is still drawn.
    if (Fonts::hasIcons()) {
        painter.setFont(Fonts::icons(m_glyphSize));
        painter.setPen(glyphColour());
        painter.drawText(shape, Qt::AlignCenter, QString(QChar(m_glyph)));
    }
    paintFocusRing(painter, shape, 4.0);
}

} // namespace quillmere::ui
