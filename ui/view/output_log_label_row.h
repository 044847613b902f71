#pragma once
// The row over the output log: "Output Log" and, while the log has lines and no run is under
// way, the link "Clear" at the right end.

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

private:
    HomePageState& m_state;
    QuickLink* m_clear;
};

} // namespace quillmere::ui
