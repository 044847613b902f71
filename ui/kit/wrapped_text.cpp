/*
 * Shows a text over as many lines as its width needs. Measuring and painting both go through
 * layOut() with the same text and font, so the height reported for a width matches the lines
 * painted at it.
 */
#include "kit/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quillmere::ui {

namespace {

/// Lays the text out at `width`; returns the number of lines (at least 1).
int layOut(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    // Each line needs its width before the next is created, since that decides where the next one
    // starts. createLine() returns an invalid line once the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    // At least one line is reported, so heightForWidth() keeps room for one line box.
    return count == 0 ? 1 : count;
}

/// The text as a text layout breaks it: a line feed starts a new line.
QString withLineBreaks(QString text)
{
    // QTextLayout breaks at a line separator, not at a line feed; m_text itself keeps its line
    // feeds.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

WrappedText::WrappedText(const QString& text, QFont font, qreal pixelSize, qreal lineHeight, QColor color,
                         QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(std::move(font))
    , m_pixelSize(pixelSize)
    , m_lineHeight(lineHeight)
    , m_color(color)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

int WrappedText::lineCountForWidth(int width) const
{
    QTextLayout layout(withLineBreaks(m_text), m_font);
    return layOut(layout, std::max(1, width));
}

int WrappedText::heightForWidth(int width) const
{
    // With 13 pixels and a factor of 1.5 a line box is 19.5; three lines make 58.5, rounded up to
    // 59.
    return static_cast<int>(std::ceil(lineCountForWidth(width) * lineBox()));
}

QSize WrappedText::sizeHint() const
{
    const int width = 380;
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const
{
    return {40, static_cast<int>(std::ceil(lineBox()))};
}

void WrappedText::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(m_color);
    QTextLayout layout(withLineBreaks(m_text), m_font);
    layOut(layout, width());
    const QFontMetricsF metrics(m_font);
    // Centre each line's glyph box (ascent + descent) in its line box.
    const qreal halfLeading = (lineBox() - (metrics.ascent() + metrics.descent())) / 2.0;
    // With a line box of 19.5 and glyphs 16 high, half the leading is 1.75, so the third line
    // starts at 39 + 1.75 = 40.75.
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(0.0, i * lineBox() + halfLeading));
    }
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace quillmere::ui
