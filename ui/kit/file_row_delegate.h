#pragma once
// Paints one file row: check box, 8-pixel gap, name over folder (the folder line left out at
// the top of the source), 8-pixel gap, size. Background: accentTint when selected, otherwise
// surfaceRaised while the pointer is over the row, otherwise none; it fades over 80 ms and the
// check box over 100 ms. Only visible rows are painted; the fades of recently painted rows are
// remembered by row number and forgotten when the model's rows change.

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTimer>

class QAbstractItemView;

namespace quillmere::ui {

class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static constexpr int horizontalPadding = 10;
    static constexpr int gap = 8;
    static constexpr qreal radius = 4.0;
    static constexpr int backgroundFadeMs = 80;

    explicit FileRowDelegate(QAbstractItemView* view);

    /// The background a row heads for in the given state.
    static QColor backgroundFor(bool selected, bool hovered);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Drops the remembered fades (the rows they belong to have moved).
    void forgetRows();
    /// Whether any row is still fading.
    bool isFading() const { return m_ticker.isActive(); }

private:
    struct RowFade {
        QColor backgroundFrom;
        QColor backgroundTo;
        qint64 backgroundStart = -1;
        qreal tickFrom = 0.0;
        bool tickTo = false;
        qint64 tickStart = -1;
    };

    RowFade& fadeFor(int row, QColor background, bool ticked) const;
    static QColor backgroundAt(const RowFade& fade, qint64 now);
    static qreal tickAt(const RowFade& fade, qint64 now);
    void repaintFadingRows();

    QAbstractItemView* m_view;
    mutable QHash<int, RowFade> m_rows;
    mutable QElapsedTimer m_clock;
    mutable QTimer m_ticker;
};

} // namespace quillmere::ui
