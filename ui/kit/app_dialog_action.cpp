/*
 * Paints a dialog button by hand, with a label over a fill that fades. refreshLook turns the
 * primary flag and the hover state into a target colour, and painting reads the transition's
 * current colour, so a frame in mid-fade shows a blend. Measuring and drawing share labelFont(),
 * which keeps the size hint true to the drawn label.
 */
#include "kit/app_dialog_action.h"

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
    return Fonts::inter(12.0, 500);
}

} // namespace

AppDialogAction::AppDialogAction(const QString& label, bool primary, QWidget* parent)
    : KitButton(parent)
    , m_primary(primary)
    , m_fill(new ColorTransition(this, fadeMs))
{
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes after the fill transition exists, and without animation, so the button first appears
    // in its resting colour.
    refreshLook(false);
}

QColor AppDialogAction::targetFill() const
{
    if (m_primary) {
        return Palette::color(isHovered() ? Palette::accentHover : Palette::accent);
    }
    return Palette::color(isHovered() ? Palette::border : Palette::transparent);
}

void AppDialogAction::refreshLook(bool animate)
{
    m_fill->setTarget(targetFill(), animate);
}

void AppDialogAction::resizeEvent(QResizeEvent* event)
{
    KitButton::resizeEvent(event);
    // A button narrower than its hint offers its whole text; one with room gets an empty string,
    // which clears a tooltip left from a narrower size.
    setToolTip(width() < sizeHint().width() ? text() : QString());
}

QSize AppDialogAction::sizeHint() const
{
    // Rounded up so the cast cannot shave the label: 50.3 counts as 51, giving 51 + 28 = 79 before
    // the focus margins.
    const qreal textWidth = std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text()));
    return {static_cast<int>(textWidth) + 2 * horizontalPadding + 2 * focusMargin, shapeHeight + 2 * focusMargin};
}

void AppDialogAction::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill->current());
    painter.drawRoundedRect(shape, radius, radius);
    if (!m_primary) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::color(Palette::border), 1.0));
        // The pen straddles its path, so moving in by 0.5 keeps the outline inside the shape.
        painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    painter.setFont(labelFont());
    painter.setPen(Palette::color(m_primary ? Palette::white : Palette::textSecondary));
    // A row of long labels (a translation) may get less than each asks for: a label is cut at its
    // end, with its whole text in the tooltip, never in the middle of a word at both ends.
    const QString shown =
        QFontMetricsF(labelFont())
            .elidedText(text(), Qt::ElideRight, shape.width() - 2 * (horizontalPadding - focusMargin));
    painter.drawText(shape, Qt::AlignCenter, shown);
    paintFocusRing(painter, shape, radius);
}

} // namespace quillmere::ui
