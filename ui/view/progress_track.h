#pragma once
// A short, thin progress bar with rounded ends: a track in the border colour, filled from the
// left to a fraction in a given colour. Assistive technology sees a progress bar with its value.

#include <QColor>
#include <QWidget>

namespace quillmere::ui {

class ProgressTrack : public QWidget {
    Q_OBJECT
public:
    static constexpr int trackWidth = 96;
    static constexpr int trackHeight = 4;

    explicit ProgressTrack(QWidget* parent = nullptr);

    void setProgress(double fraction, QRgb fill);
    double fraction() const { return m_fraction; }
    QRgb fillColour() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0.0;
    QRgb m_fill;
};

} // namespace quillmere::ui
