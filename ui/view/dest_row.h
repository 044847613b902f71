#pragma once
// The destination row: the chosen different destination as a folder chip (with "Clear" while
// no run is under way), or the box "Same as source folder (flatten in-place)" followed by
// "Set different" while no run is under way.

#include <QWidget>

class QLabel;

namespace quillmere::ui {

class FolderChip;
class HomePageState;
class TextIconButton;

class DestRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;
    /// The box's words while the files stay in the source folder, in the user's language.
    static QString inPlaceText();

    explicit DestRow(HomePageState& state, QWidget* parent = nullptr);

    void render();

    FolderChip* chip() const { return m_chip; }
    QWidget* inPlaceBox() const { return m_inPlace; }
    TextIconButton* setDifferentButton() const { return m_setDifferent; }

private:
    HomePageState& m_state;
    FolderChip* m_chip;
    QWidget* m_inPlaceRow;
    QWidget* m_inPlace;
    TextIconButton* m_setDifferent;
};

} // namespace quillmere::ui
