#include "kit/quick_link.h"

#include "theme/fonts.h"
#include "theme/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillmere::ui {

namespace {

QFont linkFont()
{
    return Fonts::inter(11.0, 400);
}

} // namespace

QuickLink::QuickLink(const QString& label, QWidget* parent) : KitButton(parent)
{
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor QuickLink::textColor() const
{
    return Palette::color(isHovered() ? Palette::accent : Palette::textMuted);
}

void QuickLink::refreshLook(bool /*animate*/)
{
    update(); // the colour is worked out at paint time: no fade
}

QSizeF QuickLink::textSize() const
{
    const QFontMetricsF metrics(linkFont());
    return {std::ceil(metrics.horizontalAdvance(text())), std::ceil(metrics.height())};
}

QSize QuickLink::sizeHint() const
{
    // The text is small; the place that takes the click is never smaller than a fingertip.
    const QSizeF text = textSize();
    return {std::max(leastTarget, static_cast<int>(text.width()) + 2 * focusMargin),
            std::max(leastTarget, static_cast<int>(text.height()) + 2 * focusMargin)};
}

bool QuickLink::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void QuickLink::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The text in the middle of the target, no wider than the room inside the focus margins.
    const QRectF inner = shapeRect();
    QRectF shape(QPointF(), textSize().boundedTo(inner.size()));
    shape.moveCenter(inner.center());
    painter.setFont(linkFont());
    painter.setPen(textColor());
    const QString shown = QFontMetricsF(linkFont()).elidedText(text(), Qt::ElideRight, shape.width() + 1.0);
    painter.drawText(shape, Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocusRing(painter, shape, 3.0);
}

} // namespace quillmere::ui
