#include "kit/quick_link.h"

#include "theme/fonts.h"
#include "theme/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

QFont linkFont()
{
    return Fonts::inter(11.0, 400);
}

} // namespace

QuickLink::QuickLink(const QString& label, std::function<void()> onTap, QWidget* parent) : KitButton(parent)
{
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

QColor QuickLink::textColor() const
{
    return Palette::color(isHovered() ? Palette::accent : Palette::textMuted);
}

void QuickLink::refreshLook(bool /*animate*/)
{
    update(); // the colour is worked out at paint time: no fade
}

QSize QuickLink::sizeHint() const
{
    const QFontMetricsF metrics(linkFont());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * focusMargin,
            static_cast<int>(std::ceil(metrics.height())) + 2 * focusMargin};
}

bool QuickLink::hitButton(const QPoint& pos) const
{
    return shapeRect().contains(pos);
}

void QuickLink::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF shape = shapeRect();
    painter.setFont(linkFont());
    painter.setPen(textColor());
    const QString shown = QFontMetricsF(linkFont()).elidedText(text(), Qt::ElideRight, shape.width() + 1.0);
    painter.drawText(shape, Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocusRing(painter, shape, 3.0);
}

} // namespace quillmere::ui
