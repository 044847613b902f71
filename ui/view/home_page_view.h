#pragma once
// The home page's view: everything under the header, drawn entirely from the controller. Top to
// bottom: the work area (source and destination, files, options, action row) taking four of
// five shares of the height and scrolling as one block, the output log label row, the output
// log pane taking the fifth share, and the status bar; over them, while it is open, the history
// of runs in the app's dialog. After every change of the controller's
// state each region takes the new state; the widgets stay, only their texts, looks and
// visibility follow.

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace quillmere::ui {

class ActionRow;
class AppDialog;
class RunHistoryList;
class FileListSection;
class HomePageState;
class OptionsSection;
class OutputLogLabelRow;
class OutputLogPane;
class SourceSection;
class StatusBar;

class HomePageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideMargin = 20;

    /// The regions, drawn from `state`, which must outlive the view.
    explicit HomePageView(HomePageState& state, QWidget* parent = nullptr);

    QScrollArea* workArea() const { return m_workArea; }
    SourceSection* sourceSection() const { return m_source; }
    FileListSection* fileListSection() const { return m_files; }
    OptionsSection* optionsSection() const { return m_options; }
    ActionRow* actionRow() const { return m_actions; }
    OutputLogLabelRow* logLabelRow() const { return m_logLabel; }
    OutputLogPane* logPane() const { return m_logPane; }
    StatusBar* statusBar() const { return m_status; }
    /// The history of runs while it is open, else null.
    AppDialog* historyDialog() const;
    /// The list of runs in the open history, else null.
    RunHistoryList* historyList() const;

    /// Redraws every region from the controller's state.
    void render();
    /// Puts the keyboard focus in the filter box with its text selected, ready to be typed over.
    void focusFilter();
    /// Puts the keyboard focus in the output log (Ctrl+L), where lines can be chosen and copied.
    void focusLog();
    /// The first focus: the main button when a folder is chosen already, else the source zone.
    void focusStart(bool folderChosen);

    /// Least height the output log keeps when it lends room to the work area.
    static constexpr int logFloor = 96;
    /// Widest the history of runs grows.
    static constexpr int historyWidth = 720;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderHistory();
    void fitWorkAreaMargin();
    void lendLogRoom();

    HomePageState& m_state;
    QScrollArea* m_workArea = nullptr;
    QWidget* m_workContent = nullptr;
    SourceSection* m_source = nullptr;
    FileListSection* m_files = nullptr;
    OptionsSection* m_options = nullptr;
    ActionRow* m_actions = nullptr;
    QWidget* m_actionsHolder = nullptr;
    QWidget* m_logLabelHolder = nullptr;
    OutputLogLabelRow* m_logLabel = nullptr;
    QWidget* m_logHolder = nullptr;
    OutputLogPane* m_logPane = nullptr;
    StatusBar* m_status = nullptr;
    QPointer<AppDialog> m_history;
    QPointer<RunHistoryList> m_historyList;
};

} // namespace quillmere::ui
