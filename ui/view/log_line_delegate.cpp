/*
 * Measures and paints wrapped log rows. sizeHint() and paint() both take their width from
 * textWidth() and their line breaks from layOut(), so the height a row reserves matches the lines
 * drawn in it; a change to one path must hold for the other. The model has to supply the message
 * under DisplayRole and the type under Qt::UserRole + 1.
 */
#include "view/log_line_delegate.h"

#include "theme/fonts.h"
#include "theme/palette.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace quillmere::ui {

LogLineDelegate::LogLineDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_font(Fonts::mono(fontSize))
{
    m_advance = QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('M'));
}

// A type outside 1 to 3 gets the default colour, and so does a row without a type, since an empty
// value converts to 0.
QColor LogLineDelegate::colourFor(int logType)
{
    switch (logType) {
    case 1:
        return Palette::color(Palette::successGreen);
    case 2:
        return Palette::color(Palette::dangerRed);
    case 3:
        return Palette::color(Palette::accent);
    default:
        return Palette::color(Palette::textSecondary);
    }
}

int LogLineDelegate::textWidth() const
{
    // Wrap as if the scroll bar showed, so lines keep their wrapping when it comes and goes.
    const int besideBar = m_view->contentsRect().width() - m_view->verticalScrollBar()->sizeHint().width();
    // With contents 400 wide and a bar of 14, the result is 386 - 24 = 362 with the bar shown or
    // hidden. The floor of 40 keeps the width positive in a very narrow pane.
    return std::max(40, std::min(m_view->viewport()->width(), besideBar) - 2 * sidePadding);
}

void LogLineDelegate::layOut(QTextLayout& layout, int width) const
{
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.setFont(m_font);
    layout.beginLayout();
    int line = 0;
    // Centres the font in the fixed line pitch: a font 15 high in a line of 17 starts 1 pixel
    // down.
    const qreal ascentPad = (lineHeight - QFontMetricsF(m_font).height()) / 2.0;
    while (true) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) {
            break;
        }
        textLine.setLineWidth(width);
        // Lines sit at multiples of lineHeight, not at the font's own spacing, because sizeHint()
        // reserves exactly lineCount * lineHeight.
        textLine.setPosition(QPointF(0, line * lineHeight + ascentPad));
        ++line;
    }
    layout.endLayout();
}

int LogLineDelegate::lineCount(const QString& text, int width) const
{
    // Monospace: a line that fits needs no layout (most lines, and the cheap path for long logs).
    if (!text.contains(QLatin1Char('\n')) && static_cast<qreal>(text.size()) * m_advance <= width) {
        return 1;
    }
    QTextLayout layout(text);
    layOut(layout, width);
    return std::max(1, layout.lineCount());
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    const int width = textWidth();
    return {width + 2 * sidePadding, lineCount(index.data(Qt::DisplayRole).toString(), width) * lineHeight};
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The view hands the same painter to row after row, so the pen set here must not leak into the
    // next one.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, Palette::color(Palette::accentTint));
    }
    painter->setPen(colourFor(index.data(Qt::UserRole + 1).toInt()));
    QTextLayout layout(text);
    layOut(layout, textWidth());
    layout.draw(painter, QPointF(option.rect.left() + sidePadding, option.rect.top()));
    painter->restore();
}

} // namespace quillmere::ui
