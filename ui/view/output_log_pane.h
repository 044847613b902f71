#pragma once
// The output log pane: a framed box showing "No output yet" or the run's lines, oldest at the
// top, in a list that builds only the lines in view and scrolls by itself.

#include "view/rounded_box.h"

#include <QVariantAnimation>

class QLabel;
class QListView;
class QStackedLayout;

namespace quillmere::ui {

class HomePageState;
class LogLinesModel;
class ProblemLinesFilter;

class OutputLogPane : public RoundedBox {
    Q_OBJECT
public:
    /// The pane's words while the log is empty, in the user's language.
    static QString emptyText();

    explicit OutputLogPane(HomePageState& state, QWidget* parent = nullptr);

    void render();
    /// Scrolls smoothly to the greatest scroll offset at this moment, easing out.
    void scrollToEnd(int durationMs);
    /// The chosen lines, in log order, one a line.
    QString selectedText() const;
    /// Puts the chosen lines on the clipboard (Ctrl+C).
    void copySelection();

    QListView* lines() const { return m_lines; }
    QLabel* emptyLabel() const { return m_empty; }
    LogLinesModel* model() const { return m_model; }

private:
    const HomePageState& m_state;
    LogLinesModel* m_model;
    ProblemLinesFilter* m_problems;
    QListView* m_lines;
    QLabel* m_empty;
    QStackedLayout* m_pages;
    QVariantAnimation m_scroll;
    bool m_followEnd = false;
};

} // namespace quillmere::ui
