/*
 * An on/off button whose checked state decides its look: each toggle sends a new fill and outline
 * colour to two colour transitions, and these repaint the widget while they fade. Painting takes
 * the box colours from the transitions as they stand at that moment, while the label colour
 * switches at once with the checked state.
 */
#include "kit/checkbox_option_tile.h"

#include "kit/check_box_painter.h"
#include "kit/color_transition.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

QFont labelFont()
{
    return Fonts::inter(11.0, 400);
}

} // namespace

CheckboxOptionTile::CheckboxOptionTile(const QString& label, bool value, QWidget* parent)
    : KitButton(parent)
    , m_fill(new ColorTransition(this, CheckBoxPainter::fadeMs))
    , m_outline(new ColorTransition(this, CheckBoxPainter::fadeMs))
{
    setText(label);
    setCheckable(true);
    // The initial state is set before toggled is connected, so it starts no fade;
    // refreshLook(false) at the end puts both colours in place at once.
    setChecked(value);
    // The look follows the checked state, whoever sets it: the caller, or the group it is in.
    connect(this, &QAbstractButton::toggled, this, [this] { refreshLook(true); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshLook(false);
}

void CheckboxOptionTile::setValue(bool value)
{
    // An equal value emits no toggled, so only a real change starts a fade.
    setChecked(value);
}

void CheckboxOptionTile::refreshLook(bool animate)
{
    m_fill->setTarget(CheckBoxPainter::fillFor(isChecked()), animate);
    m_outline->setTarget(CheckBoxPainter::outlineFor(isChecked()), animate);
}

QSize CheckboxOptionTile::sizeHint() const
{
    // A label 61.3 wide is rounded up to 62, giving 13 + 8 + 62 + 2 = 85 before the focus margins.
    const qreal width =
        CheckBoxPainter::size + gap + std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text())) + 2;
    return {static_cast<int>(width) + 2 * focusMargin, shapeHeight + 2 * focusMargin};
}

QSize CheckboxOptionTile::minimumSizeHint() const
{
    // Leaves 24 for the label; paintEvent elides what does not fit.
    return {static_cast<int>(CheckBoxPainter::size + gap) + 24 + 2 * focusMargin, shapeHeight + 2 * focusMargin};
}

void CheckboxOptionTile::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    const QPointF boxTopLeft(shape.left(), std::round(shape.center().y() - CheckBoxPainter::size / 2.0));
    CheckBoxPainter::paint(painter, boxTopLeft, m_fill->current(), m_outline->current());

    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(Palette::color(isChecked() ? Palette::textPrimary : Palette::textSecondary));
    const qreal textLeft = shape.left() + CheckBoxPainter::size + gap;
    const QRectF textBox(textLeft, shape.top(), shape.right() - textLeft, shape.height());
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocusRing(painter, shape, 4.0);
}

} // namespace quillmere::ui
