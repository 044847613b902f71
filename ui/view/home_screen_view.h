#pragma once
// The home screen: the body under the header, drawn entirely from the controller. Top to
// bottom: the work area (source and destination, files, options, action row) taking four of
// five shares of the height and scrolling as one block, the output log label row, the output
// log pane taking the fifth share, and the status bar. After every change of the controller's
// state each region takes the new state; the widgets stay, only their texts, looks and
// visibility follow. The whole window is the drop target for folders.

#include <QWidget>

#include <memory>

class QScrollArea;

namespace quillmere::ui {

class ActionRow;
class FileListSection;
class HomePage;
class HomePageState;
class HomeScreenHost;
class OptionsSection;
class OutputLogLabelRow;
class OutputLogPane;
class SourceSection;
class StatusBar;
class WindowDropTarget;

class HomeScreenView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideMargin = 20;

    /// Builds the screen into `page` (its header and its window) and starts the controller with
    /// the page's initial source.
    explicit HomeScreenView(HomePage& page);
    ~HomeScreenView() override;

    HomePageState& state() const { return *m_state; }
    HomeScreenHost& host() const { return *m_host; }

    QScrollArea* workArea() const { return m_workArea; }
    SourceSection* sourceSection() const { return m_source; }
    FileListSection* fileListSection() const { return m_files; }
    OptionsSection* optionsSection() const { return m_options; }
    ActionRow* actionRow() const { return m_actions; }
    OutputLogLabelRow* logLabelRow() const { return m_logLabel; }
    OutputLogPane* logPane() const { return m_logPane; }
    StatusBar* statusBar() const { return m_status; }

    /// Redraws every region from the controller's state.
    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitWorkAreaMargin();

    HomePage& m_page;
    std::unique_ptr<HomeScreenHost> m_host;
    std::unique_ptr<HomePageState> m_state;
    QScrollArea* m_workArea = nullptr;
    QWidget* m_workContent = nullptr;
    SourceSection* m_source = nullptr;
    FileListSection* m_files = nullptr;
    OptionsSection* m_options = nullptr;
    ActionRow* m_actions = nullptr;
    OutputLogLabelRow* m_logLabel = nullptr;
    OutputLogPane* m_logPane = nullptr;
    StatusBar* m_status = nullptr;
    WindowDropTarget* m_dropTarget = nullptr;
};

} // namespace quillmere::ui
