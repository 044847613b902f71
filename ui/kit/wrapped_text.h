#pragma once
// A block of text wrapped at word boundaries over as many lines as it needs, with a line
// height given as a multiple of the font size (each line's extra leading split evenly above
// and below the glyphs). Used for dialog messages.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace quillmere::ui {

class WrappedText : public QWidget {
    Q_OBJECT
public:
    WrappedText(const QString& text, QFont font, qreal pixelSize, qreal lineHeight, QColor color,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    /// Number of lines at a given width.
    int lineCountForWidth(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lineBox() const { return m_pixelSize * m_lineHeight; }

    QString m_text;
    QFont m_font;
    qreal m_pixelSize;
    qreal m_lineHeight;
    QColor m_color;
};

} // namespace quillmere::ui
