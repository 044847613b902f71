#pragma once
// The body of the history of runs: one card a recorded run, newest first, each with when it ran,
// its state, its folders and counts, and the actions "Undo", "Forget" and "Show folder". Drawn
// from the controller; the cards are made anew only when the runs change, so the keyboard focus
// stays on the action it was on.

#include "quillmere/flatten_service.h"

#include <QScrollArea>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillmere::ui {

class HomePageState;
class TextIconButton;

class RunHistoryList : public QScrollArea {
    Q_OBJECT
public:
    /// Tallest the list asks to be before it scrolls.
    static constexpr int tallest = 460;

    explicit RunHistoryList(HomePageState& state, QWidget* parent = nullptr);

    void render();

    /// The card of run `index` of the controller's runs, or null.
    QWidget* card(int index) const;
    /// The actions of run `index`: "Undo", "Forget", "Show folder".
    std::vector<TextIconButton*> actionsOf(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Card {
        QWidget* box = nullptr;
        TextIconButton* undo = nullptr;
        TextIconButton* forget = nullptr;
        TextIconButton* show = nullptr;
    };

    void rebuild();
    Card makeCard(const RunSummary& run);
    void keepFocusedInView(QWidget* now);

    HomePageState& m_state;
    QWidget* m_content;
    QVBoxLayout* m_cards;
    QLabel* m_note;
    std::vector<Card> m_shown;
    std::vector<RunSummary> m_shownRuns;
};

} // namespace quillmere::ui
