#pragma once
// Measures and paints the content shared by the kit's buttons: an optional icon glyph, a gap
// and a one-line label, the pair centred in the space given and the label cut with "…".

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace quillmere::ui {

class IconLabel {
public:
    IconLabel(char16_t icon, qreal iconSize, qreal gap, QFont font, QString text);

    /// Width and height of icon, gap and the whole label.
    QSizeF naturalSize() const;
    /// Paints the content centred in `area`, eliding the label when it does not fit.
    void paint(QPainter& painter, const QRectF& area, QColor iconColor, QColor textColor) const;

private:
    bool hasIcon() const;

    char16_t m_icon;
    qreal m_iconSize;
    qreal m_gap;
    QFont m_font;
    QString m_text;
};

} // namespace quillmere::ui
