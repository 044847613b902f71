#pragma once
// The file list section: the heading "Files" with the selection count and the links "All · None",
// the filter row (filter box and the six category pills), and the list box.

#include <QWidget>

#include <vector>

class QLabel;

namespace quillmere::ui {

class CategoryPill;
class FileListBox;
class FilterBox;
class HomePageState;
class QuickLink;

class FileListSection : public QWidget {
    Q_OBJECT
public:
    /// The category pills' labels in the user's language, in their order on screen.
    static QStringList pillLabels();

    explicit FileListSection(HomePageState& state, QWidget* parent = nullptr);

    void render();

    QLabel* countLabel() const { return m_count; }
    QuickLink* allLink() const { return m_all; }
    QuickLink* noneLink() const { return m_none; }
    QWidget* linkGroup() const { return m_links; }
    FilterBox* filterBox() const { return m_filter; }
    const std::vector<CategoryPill*>& pills() const { return m_pills; }
    FileListBox* listBox() const { return m_listBox; }
    /// The lines of the folders the scan could not read; hidden when there are none.
    QLabel* unreadableLabel() const { return m_unreadable; }

private:
    HomePageState& m_state;
    QLabel* m_count;
    QWidget* m_links;
    QuickLink* m_all;
    QuickLink* m_none;
    FilterBox* m_filter;
    std::vector<CategoryPill*> m_pills;
    FileListBox* m_listBox = nullptr;
    QLabel* m_unreadable = nullptr;
};

} // namespace quillmere::ui
