#pragma once
// A small circular busy indicator: an accent arc turning on a faint track, animated only while
// it is shown.

#include <QTimer>
#include <QWidget>

namespace quillmere::ui {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 22;

    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter, diameter}; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace quillmere::ui
