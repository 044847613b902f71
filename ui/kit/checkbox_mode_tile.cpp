/*
 * Draws an option as a round dot with a label beside it. A change of the checked state, from
 * whatever source, arrives through toggled, which asks for a new layout and starts two fades, one
 * for the ring's colour and one for the centre. The centre's opacity also sets the ring's
 * thickness, so a single fade drives both the shape and the white middle.
 */
#include "kit/checkbox_mode_tile.h"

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
    return Fonts::inter(11.0, selected ? 500 : 400);
}

} // namespace

CheckboxModeTile::CheckboxModeTile(const QString& label, bool selected, QWidget* parent)
    : KitButton(parent)
    , m_ring(new ColorTransition(this, fadeMs))
    , m_centre(new ColorTransition(this, fadeMs))
{
    setText(label);
    setCheckable(true);
    // Comes before the connection, so the starting state is applied by the unanimated refreshLook
    // below instead of fading in.
    setChecked(selected);
    // The look follows the checked state, whoever sets it: the caller, or the group it is in.
    connect(this, &QAbstractButton::toggled, this, [this] {
        // The size hint is measured in the current weight, so a toggle can change it and the
        // layout has to ask again.
        updateGeometry();
        refreshLook(true);
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshLook(false);
}

void CheckboxModeTile::setSelected(bool selected)
{
    setChecked(selected);
}

void CheckboxModeTile::nextCheckState()
{
    if (isChecked()) {
        setChecked(false);
    }
}

void CheckboxModeTile::refreshLook(bool animate)
{
    m_ring->setTarget(Palette::color(isChecked() ? Palette::accent : Palette::border), animate);
    m_centre->setTarget(Palette::color(isChecked() ? Palette::white : Palette::transparent), animate);
}

QSize CheckboxModeTile::sizeHint() const
{
    const QFontMetricsF metrics(labelFont(isChecked()));
    // The 2 is slack after the label, so small rounding differences do not cut a label that has
    // its full hint.
    const qreal width = dotSize + gap + std::ceil(metrics.horizontalAdvance(text())) + 2;
    return {static_cast<int>(width) + 2 * focusMargin, shapeHeight + 2 * focusMargin};
}

QSize CheckboxModeTile::minimumSizeHint() const
{
    // Leaves 24 pixels for text, so with the Preferred width policy a layout can squeeze the tile
    // below its hint; paintEvent then elides the label.
    return {static_cast<int>(dotSize + gap) + 24 + 2 * focusMargin, shapeHeight + 2 * focusMargin};
}

void CheckboxModeTile::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();

    // The ring widens from 1.5 to 4.5 as the white centre fades in.
    const qreal ringWidth = 1.5 + 3.0 * m_centre->current().alphaF();
    const QRectF dot(shape.left(), shape.center().y() - dotSize / 2.0, dotSize, dotSize);
    // Half the ring's width is taken off each side, so the dot keeps its outer diameter while the
    // ring grows inwards: at half opacity the ring is 3.0 wide and the inset 1.5.
    const qreal half = ringWidth / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_centre->current());
    // Painted before the ring, whose inner half then covers the edge of the centre.
    painter.drawEllipse(dot.adjusted(half, half, -half, -half));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_ring->current(), ringWidth));
    painter.drawEllipse(dot.adjusted(half, half, -half, -half));

    const QFont font = labelFont(isChecked());
    painter.setFont(font);
    painter.setPen(Palette::color(isChecked() ? Palette::textPrimary : Palette::textSecondary));
    // Takes what is left to the right of the dot and the gap, so a narrow tile shortens its label
    // and never the dot.
    const QRectF textBox(dot.right() + gap, shape.top(), shape.right() - dot.right() - gap, shape.height());
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocusRing(painter, shape, 4.0);
}

} // namespace quillmere::ui
