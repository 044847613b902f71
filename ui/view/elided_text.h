#pragma once
// One line of text that takes the width it is given and is cut with "…" at its end when it
// does not fit. Its width never pushes its neighbours away.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace quillmere::ui {

class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(QFont font, QRgb colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    /// The text as drawn at the current width.
    QString shownText() const;
    QRgb colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QRgb m_colour;
};

} // namespace quillmere::ui
