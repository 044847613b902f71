#pragma once
// The status bar along the bottom edge: the status text (cut with "…"), and while a run has
// reported its size, its pace once it can be told ("4,210 files/s · about 2 min left"), the count
// "current / total", a thin progress bar and the percentage. The bar is accent while a run is
// under way, full and successGreen once it has ended cleanly, and stays where it stopped, in
// textMuted, after a stop or errors.

#include <QWidget>

#include <cstdint>

class QLabel;

namespace quillmere::ui {

class ElidedText;
class HomePageState;
class ProgressTrack;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 30;

    explicit StatusBar(const HomePageState& state, QWidget* parent = nullptr);

    /// current ÷ total limited to 0–1; 0 when total is below 1.
    static double ratio(std::int64_t current, std::int64_t total);
    /// The percentage shown: the ratio in whole percent, halves up, while running; 100 after.
    static int percent(std::int64_t current, std::int64_t total, bool running);

    void render();

    ElidedText* statusText() const { return m_text; }
    QWidget* progressGroup() const { return m_progress; }
    QLabel* countLabel() const { return m_count; }
    ProgressTrack* track() const { return m_track; }
    QLabel* percentLabel() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const HomePageState& m_state;
    ElidedText* m_text;
    QWidget* m_progress;
    QLabel* m_pace;
    QLabel* m_count;
    ProgressTrack* m_track;
    QLabel* m_percent;
};

} // namespace quillmere::ui
