/*
 * Draws a checkable chip whose colours and label weight depend on its checked state alone, not on
 * hovering. Every change of that state arrives through the toggled signal, which sets new fade
 * targets for fill and outline. The label's weight and colour switch at once, while the two
 * backgrounds fade.
 */
#include "kit/category_pill.h"

#include "kit/color_transition.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

QFont labelFont(bool selected)
{
    return Fonts::inter(10.0, selected ? 500 : 400);
}

} // namespace

CategoryPill::CategoryPill(const QString& label, bool selected, QWidget* parent)
    : KitButton(parent)
    , m_fill(new ColorTransition(this, fadeMs))
    , m_outline(new ColorTransition(this, fadeMs))
{
    setText(label);
    setCheckable(true);
    // Set before toggled is connected, so the initial state starts no fade; the refreshLook(false)
    // below applies its colours directly.
    setChecked(selected);
    // The look follows the checked state, whoever sets it: the caller, or the group it is in.
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        refreshLook(true);
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLook(false);
}

void CategoryPill::setSelected(bool selected)
{
    // Setting the state it already has emits no toggled signal, so repeated calls do not restart
    // the fade.
    setChecked(selected);
}

QColor CategoryPill::targetFill() const
{
    return Palette::color(isChecked() ? Palette::accentTint : Palette::surface);
}

QColor CategoryPill::targetOutline() const
{
    return Palette::color(isChecked() ? Palette::withOpacity(Palette::accent, 0.5) : Palette::border);
}

void CategoryPill::refreshLook(bool animate)
{
    m_fill->setTarget(targetFill(), animate);
    m_outline->setTarget(targetOutline(), animate);
}

QSize CategoryPill::sizeHint() const
{
    // Sized for the wider (medium-weight) label so the pill does not jump when selected.
    const qreal textWidth = std::ceil(QFontMetricsF(labelFont(true)).horizontalAdvance(text()));
    // The result is the same in both states: a medium-weight label of 41.3 gives 42 + 20 = 62
    // before the focus margins.
    return {static_cast<int>(textWidth) + 2 * horizontalPadding + 2 * focusMargin, shapeHeight + 2 * focusMargin};
}

void CategoryPill::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill->current());
    painter.drawRoundedRect(shape, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_outline->current(), 1.0));
    // Half the pen's width inwards, with the radius cut from 4 to 3.5 to match, so the outline's
    // outer edge follows the fill's edge.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const QFont font = labelFont(isChecked());
    painter.setFont(font);
    painter.setPen(Palette::color(isChecked() ? Palette::accent : Palette::textSecondary));
    // The extra pixel of width keeps a label that just fits from being elided over a rounding
    // difference.
    painter.drawText(shape, Qt::AlignCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, shape.width() - 2 * horizontalPadding + 1));
    paintFocusRing(painter, shape, radius);
}

} // namespace quillmere::ui
