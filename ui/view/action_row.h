#pragma once
// The action row: the main button (flatten, preview, or "Cancel" while a run is under way),
// taking the width the others leave, then "Undo Last" and "History" at their natural widths.

#include <QWidget>

namespace quillmere::ui {

class AppButton;
class HomePageState;

class ActionRow : public QWidget {
    Q_OBJECT
public:
    explicit ActionRow(HomePageState& state, QWidget* parent = nullptr);

    /// The main button's label in the current state when no run is under way.
    static QString mainLabel(const HomePageState& state);

    void render();

    AppButton* mainButton() const { return m_main; }
    AppButton* undoButton() const { return m_undo; }
    AppButton* historyButton() const { return m_history; }

private:
    HomePageState& m_state;
    AppButton* m_main;
    AppButton* m_undo;
    AppButton* m_history;
};

} // namespace quillmere::ui
