#pragma once
// Paints one output-log line: the message in JetBrains Mono with slightly open line spacing,
// coloured by its type (info textSecondary, success successGreen, error dangerRed, warning
// accent), wrapped short of the pane's scroll bar whether or not it shows. Plain text, no
// selection.

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QTextLayout;

namespace quillmere::ui {

class LogLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal fontSize = 11.0;
    static constexpr int lineHeight = 17;
    static constexpr int sidePadding = 12;

    explicit LogLineDelegate(QAbstractItemView* view);

    /// The colour of a line of the given LogType value (its position in the declaration).
    static QColor colourFor(int logType);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int textWidth() const;
    int lineCount(const QString& text, int width) const;
    void layOut(QTextLayout& layout, int width) const;

    QAbstractItemView* m_view;
    QFont m_font;
    qreal m_advance;
};

} // namespace quillmere::ui
