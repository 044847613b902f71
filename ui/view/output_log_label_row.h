#pragma once
// The row over the output log: "Output Log" and, at the right end while the log has lines,
// "Errors only" (or "All lines" while narrowed) and, when no run is under way, "Clear".

#include <QWidget>

namespace quillmere::ui {

class HomePageState;
class QuickLink;

class OutputLogLabelRow : public QWidget {
    Q_OBJECT
public:
    explicit OutputLogLabelRow(HomePageState& state, QWidget* parent = nullptr);

    void render();

    QuickLink* clearLink() const { return m_clear; }
    QuickLink* problemsLink() const { return m_problems; }

private:
    HomePageState& m_state;
    QuickLink* m_clear;
    QuickLink* m_problems = nullptr;
};

} // namespace quillmere::ui
