/*
 * Paints a single line of text, shortened at paint time to the current width, so a resize needs no
 * stored result. Measuring and drawing both use m_font, not the widget's own font, and must keep
 * to the same one.
 */
#include "view/elided_text.h"

#include "theme/palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillmere::ui {

ElidedText::ElidedText(QFont font, QRgb colour, QWidget* parent)
    : QWidget(parent)
    , m_font(std::move(font))
    , m_colour(colour)
{
    // Ignored makes layouts disregard the hint's width, so long text cannot claim room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ElidedText::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    // Assistive tools get the whole text even when the drawn one is cut.
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedText::shownText() const
{
    return QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedText::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize ElidedText::minimumSizeHint() const
{
    return {0, QFontMetrics(m_font).height()};
}

void ElidedText::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(Palette::color(m_colour));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quillmere::ui
