#pragma once
// The application's one window. It owns the home page's controller and the widget host the
// controller asks for dialogs, both made before any widget, so every widget is handed a
// controller that outlives it: the header bar on top, the page's view below it over the
// background colour, and the whole window as the drop target for folders.

#include "controller/home_page_state.h"
#include "shell/desktop_notifier.h"
#include "shell/header_bar.h"
#include "shell/home_page_widget_host.h"
#include "shell/window_memory.h"
#include "view/home_page_view.h"
#include "view/window_drop_target.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace quillmere::ui {

class HomePage : public QWidget {
    Q_OBJECT
public:
    /// The window with its controller started on `initialSource` (scanned after the first frame),
    /// making its engine calls through `engine` (the real engine when null).
    explicit HomePage(std::optional<QString> initialSource, std::shared_ptr<const FlattenEngine> engine = {},
                      QWidget* parent = nullptr);
    /// The widgets go first, while the controller they read still exists.
    ~HomePage() override;

    /// The folder given on the command line, if it named an existing folder.
    const std::optional<QString>& initialSource() const { return m_initialSource; }
    /// The controller every part of the window draws from.
    HomePageState& state() { return m_state; }
    /// The dialogs, picker and frame hook the controller uses, shown over this window.
    HomePageWidgetHost& host() { return m_host; }
    HeaderBar* header() { return &m_header; }
    /// The window's size and the folders last chosen, kept between starts.
    WindowMemory& memory() { return m_memory; }
    HomePageView* view() { return &m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showProgressInTitle();
    void placeLostKeys();
    void runMainAction();
    void paintEvent(QPaintEvent* event) override;

    std::optional<QString> m_initialSource;
    bool m_firstShow = true;
    bool m_keysToPlace = false; ///< a run's report has gone and no control had the keys
    // Declaration order is lifetime order: the host and the controller are made first and
    // destroyed last.
    HomePageWidgetHost m_host;
    HomePageState m_state;
    HeaderBar m_header;
    HomePageView m_view;
    WindowDropTarget m_dropTarget;
    DesktopNotifier m_notifier;
    WindowMemory m_memory;
};

} // namespace quillmere::ui
