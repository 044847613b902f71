#pragma once
// The square check box shared by the option tile and the file row: 13 × 13, radius 3, a
// 1.5-wide outline, and a white check mark of size 9 when ticked.

#include <QColor>
#include <QPointF>

class QPainter;

namespace quillmere::ui {

class CheckBoxPainter {
public:
    static constexpr qreal size = 13.0;
    static constexpr qreal radius = 3.0;
    static constexpr qreal outlineWidth = 1.5;
    static constexpr qreal markSize = 9.0;
    static constexpr int fadeMs = 100;

    /// Fill of the box: accent when ticked, transparent otherwise.
    static QColor fillFor(bool ticked);
    /// Outline of the box: accent when ticked, border otherwise.
    static QColor outlineFor(bool ticked);

    /// Paints the box with its top-left corner at `topLeft`. The mark is drawn with the fill's
    /// opacity, so it fades in and out with the fill.
    static void paint(QPainter& painter, QPointF topLeft, QColor fill, QColor outline);
};

} // namespace quillmere::ui
