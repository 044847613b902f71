#pragma once
// The widget implementation of what the controller asks of its window: the app's own dialogs
// (shown over the window without waiting), the folder picker, the file manager, a hook after the next painted
// frame, and the output log's scroll.

#include "controller/home_page_host.h"
#include "view/output_log_pane.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillmere::ui {

class HomePageWidgetHost : public QObject, public HomePageHost {
    Q_OBJECT
public:
    /// How long afterNextFrame waits for a paint before it runs its actions anyway.
    static constexpr int frameFallbackMs = 100;

    /// `window` shows the dialogs and its paints mark the frames.
    explicit HomePageWidgetHost(QWidget* window, QObject* parent = nullptr);

    void setLogPane(OutputLogPane* pane) { m_logPane = pane; }

    void confirm(const QString& title, const QString& message, std::function<void(bool)> done) override;
    void alert(const QString& title, const QString& message, std::function<void()> closed) override;
    void choose(const QString& title, const QString& message, const QStringList& actions,
                std::function<void(int)> done) override;
    bool openFolder(const QString& folder) override;
    void pickFolder(const QString& title, const QString& startIn,
                    std::function<void(std::optional<QString>)> done) override;
    void afterNextFrame(std::function<void()> action) override;
    void scrollLogToEnd(int durationMs) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runFrameActions();

    QPointer<QWidget> m_window;
    QPointer<OutputLogPane> m_logPane;
    std::vector<std::function<void()>> m_frameActions;
    bool m_framePending = false;
};

} // namespace quillmere::ui
