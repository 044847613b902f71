#pragma once
// A plain box of the screen: rounded corners, a fill and a 1-pixel frame. Its children are
// laid out by the caller; the box keeps its frame clear of them through its contents margins.

#include <QColor>
#include <QWidget>

namespace quillmere::ui {

class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(qreal radius, QRgb fill, QRgb frame, QWidget* parent = nullptr);

    void setColours(QColor fill, QColor frame);
    QColor fill() const { return m_fill; }
    QColor frame() const { return m_frame; }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_frame;
};

} // namespace quillmere::ui
