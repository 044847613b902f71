/*
 * Measures and draws an icon and label pair from the same numbers, so an area as wide as
 * naturalSize() holds the whole label. hasIcon() decides for both whether the icon and its gap
 * take room.
 */
#include "kit/icon_label.h"

#include "theme/fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillmere::ui {

IconLabel::IconLabel(char16_t icon, qreal iconSize, qreal gap, QFont font, QString text)
    : m_icon(icon)
    , m_iconSize(iconSize)
    , m_gap(gap)
    , m_font(std::move(font))
    , m_text(std::move(text))
{
}

bool IconLabel::hasIcon() const
{
    // Without the icon font an icon counts as absent, so no empty space is kept for it.
    return m_icon != 0 && Fonts::hasIcons();
}

QSizeF IconLabel::naturalSize() const
{
    const QFontMetricsF metrics(m_font);
    // Rounded up, so 40.2 becomes 41; with an icon of 12 and a gap of 4 the width is 57.
    qreal width = std::ceil(metrics.horizontalAdvance(m_text));
    qreal height = metrics.height();
    if (hasIcon()) {
        width += m_iconSize + (m_text.isEmpty() ? 0.0 : m_gap);
        height = std::max(height, m_iconSize);
    }
    return {width, height};
}

void IconLabel::paint(QPainter& painter, const QRectF& area, QColor iconColor, QColor textColor) const
{
    const QFontMetricsF metrics(m_font);
    const qreal iconPart = hasIcon() ? m_iconSize + (m_text.isEmpty() ? 0.0 : m_gap) : 0.0;
    const qreal textRoom = std::max<qreal>(0.0, area.width() - iconPart);
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, textRoom);
    const qreal textWidth = std::ceil(metrics.horizontalAdvance(shown));
    // In an area of 100, an icon part of 16 and text of 41 start 21.5 in; content wider than the
    // area starts at its left edge.
    const qreal left = area.left() + std::max<qreal>(0.0, (area.width() - iconPart - textWidth) / 2.0);
    const qreal centreY = area.center().y();

    painter.save();
    if (hasIcon()) {
        painter.setFont(Fonts::icons(m_iconSize));
        painter.setPen(iconColor);
        const QRectF iconBox(std::round(left), std::round(centreY - m_iconSize / 2.0), m_iconSize, m_iconSize);
        painter.drawText(iconBox, Qt::AlignCenter, QString(QChar(m_icon)));
    }
    painter.setFont(m_font);
    painter.setPen(textColor);
    // One pixel of slack keeps rounding from clipping the last glyph.
    const QRectF textBox(left + iconPart, area.top(), textWidth + 1.0, area.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

} // namespace quillmere::ui
