/*
 * Paints a fixed-size label whose width is measured with the same font and translated text that
 * paintEvent() draws, so a change to either carries over to both.
 */
#include "shell/dry_run_badge.h"

#include "theme/fonts.h"
#include "theme/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

QFont badgeFont()
{
    QFont font = Fonts::inter(9.5, 600);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

} // namespace

DryRunBadge::DryRunBadge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(shownText());
}

QString DryRunBadge::shownText()
{
    return tr("DRY RUN MODE");
}

QSize DryRunBadge::sizeHint() const
{
    const qreal width = std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(shownText()));
    // Leaves 8 pixels on each side of the text: an advance of 80.3 is rounded up to 81 and gives a
    // width of 97.
    return {static_cast<int>(width) + 16, 20};
}

void DryRunBadge::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Palette::color(Palette::withOpacity(Palette::accent, 0.4)), 1.0));
    painter.setBrush(Palette::color(Palette::accentTint));
    // The half-pixel inset centres the 1-pixel pen within the outermost pixels, so the straight
    // edges stay sharp and are not cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    painter.setFont(badgeFont());
    painter.setPen(Palette::color(Palette::accent));
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}

} // namespace quillmere::ui
