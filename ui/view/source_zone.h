#pragma once
// The source zone: one click target across the width that opens the folder picker, showing
// either the invitation to drop or click, or the chosen folder as a chip. Its frame and fill
// tell apart "a drag is over the window", "a folder is chosen" and "nothing chosen yet",
// blending over 140 ms. While a run is under way it ignores clicks and shows the forbidden cursor.

#include "kit/kit_button.h"

#include <QColor>

class QLabel;

namespace quillmere::ui {

class ColorTransition;
class FolderChip;
class HomePageState;

class SourceZone : public KitButton {
    Q_OBJECT
public:
    static constexpr int zoneHeight = 56;
    static constexpr qreal radius = 8.0;
    static constexpr int fadeMs = 140;
    /// The zone's invitation while no folder is chosen, in the user's language.
    static QString emptyText();

    explicit SourceZone(HomePageState& state, QWidget* parent = nullptr);

    /// Takes the look and content of the current state.
    void render();

    QColor targetFrame() const;
    QColor targetFill() const;
    FolderChip* chip() const { return m_chip; }
    QWidget* emptyContent() const { return m_empty; }
    QLabel* emptyLabel() const { return m_emptyLabel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    HomePageState& m_state;
    QWidget* m_empty;
    QLabel* m_emptyLabel;
    FolderChip* m_chip;
    ColorTransition* m_frame;
    ColorTransition* m_fill;
    bool m_placed = false;
};

} // namespace quillmere::ui
