#pragma once
// The box under the filter row: a busy indicator while a scan runs, a centred message when
// there is nothing to list, or the scrolling file list. Its height follows the number of
// visible files: 60 when there are none, otherwise whole rows for up to four files plus the
// padding (at least 65), so four files show without scrolling and a fifth scrolls. It changes
// over 150 ms.

#include "view/rounded_box.h"

#include <QVariantAnimation>

class QLabel;
class QStackedLayout;

namespace quillmere::ui {

class BusyIndicator;
class FileListView;
class HomePageState;
class VisibleFilesModel;

class FileListBox : public RoundedBox {
    Q_OBJECT
public:
    static constexpr int emptyHeight = 60;
    static constexpr int minListHeight = 65;
    static constexpr int maxRowsShown = 4;
    /// Between the frame and the list.
    static constexpr int padding = 5;
    static constexpr int heightAnimationMs = 150;
    /// The box's message while no folder is chosen, in the user's language.
    static QString noSourceText();
    /// The box's message while no file matches the filter, in the user's language.
    static QString noMatchText();

    explicit FileListBox(HomePageState& state, QWidget* parent = nullptr);

    /// The box height for `visibleCount` visible files when room is short: up to maxRowsShown rows.
    static int heightFor(std::size_t visibleCount);
    /// The most the box grows to when the window has room: every visible row.
    static int fullHeightFor(std::size_t visibleCount);

    /// As tall as heightFor() asks; the box grows beyond that only into room nobody else wants.
    QSize sizeHint() const override;
    /// How much taller than its hint the box can grow.
    int growthRoom() const;

    void render();

    /// The height the box is heading for.
    int targetHeight() const { return m_targetHeight; }
    FileListView* listView() const { return m_list; }
    VisibleFilesModel* model() const { return m_model; }
    BusyIndicator* busyIndicator() const { return m_busy; }
    QLabel* messageLabel() const { return m_message; }

private:
    HomePageState& m_state;
    VisibleFilesModel* m_model;
    FileListView* m_list;
    BusyIndicator* m_busy;
    QWidget* m_busyPage;
    QLabel* m_message;
    QStackedLayout* m_pages;
    QVariantAnimation m_heightAnimation;
    void setHeightRange(int least);

    int m_targetHeight = -1;
    int m_fullHeight = -1;
};

} // namespace quillmere::ui
