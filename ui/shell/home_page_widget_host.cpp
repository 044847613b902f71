/*
 * Answers the controller's requests with widgets. Dialogs are opened without blocking, and the
 * answer comes back later through the callback once the dialog reports that it closed; with the
 * window gone, confirm, alert and choose call back at once instead. Work meant for after a frame
 * waits in one shared queue, which is emptied after the window's next paint, seen through the
 * event filter, or by a timer, whichever comes first.
 */
#include "shell/home_page_widget_host.h"

#include "kit/app_dialog.h"
#include "view/output_log_pane.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

namespace quillmere::ui {

HomePageWidgetHost::HomePageWidgetHost(QWidget* window, QObject* parent) : QObject(parent), m_window(window)
{
    // Lets eventFilter see the window's paints; without it only the timers would run the frame
    // actions.
    m_window->installEventFilter(this);
}

void HomePageWidgetHost::confirm(const QString& title, const QString& message, std::function<void(bool)> done)
{
    if (!m_window) {
        done(false);
        return;
    }
    auto* dialog = new AppDialog(message, m_window);
    dialog->setTitle(title);
    dialog->addClosingAction(tr("Cancel"), false, false);
    dialog->addClosingAction(tr("Continue"), true, true);
    // A dialog closed without a value counts as a no, so only the Continue button can answer true.
    connect(dialog, &AppDialog::closed, this,
            [done = std::move(done)](const QVariant& value) { done(value.isValid() && value.toBool()); });
    dialog->open();
}

void HomePageWidgetHost::alert(const QString& title, const QString& message, std::function<void()> closed)
{
    if (!m_window) {
        if (closed) {
            closed();
        }
        return;
    }
    auto* dialog = new AppDialog(message, m_window);
    dialog->setTitle(title);
    dialog->addClosingAction(tr("OK"), false);
    connect(dialog, &AppDialog::closed, this, [closed = std::move(closed)](const QVariant&) {
        if (closed) {
            closed();
        }
    });
    dialog->open();
}

void HomePageWidgetHost::choose(const QString& title, const QString& message, const QStringList& actions,
                                std::function<void(int)> done)
{
    if (!m_window) {
        done(-1);
        return;
    }
    auto* dialog = new AppDialog(message, m_window);
    dialog->setTitle(title);
    // Each button closes with its index: three actions answer 0, 1 or 2, and only the last is
    // added with the flag set.
    for (int i = 0; i < actions.size(); ++i) {
        dialog->addClosingAction(actions[i], i == actions.size() - 1, i);
    }
    connect(dialog, &AppDialog::closed, this,
            [done = std::move(done)](const QVariant& value) { done(value.isValid() ? value.toInt() : -1); });
    dialog->open();
}

bool HomePageWidgetHost::openFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void HomePageWidgetHost::pickFolder(const QString& title, const QString& startIn,
                                    std::function<void(std::optional<QString>)> done)
{
    // The picker waits in its own loop; start it from the event loop so the click that asked
    // for it has finished first.
    QTimer::singleShot(0, this, [this, title, startIn, done = std::move(done)] {
        const QString folder = QFileDialog::getExistingDirectory(m_window, title, startIn);
        // The picker returns an empty string when it is cancelled, which becomes nullopt here.
        done(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
    });
}

void HomePageWidgetHost::afterNextFrame(std::function<void()> action)
{
    m_frameActions.push_back(std::move(action));
    m_framePending = true;
    if (m_window && m_window->isVisible()) {
        // An idle window would not paint by itself, so ask for the frame that the action waits
        // for.
        m_window->update();
        // A window that is not drawn (minimised, covered) still gets its actions, a little later.
        QTimer::singleShot(frameFallbackMs, this, &HomePageWidgetHost::runFrameActions);
    } else {
        // Nothing on screen paints: the next turn of the loop stands in for the frame.
        QTimer::singleShot(0, this, &HomePageWidgetHost::runFrameActions);
    }
}

bool HomePageWidgetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint && m_framePending) {
        // Cleared here so that further paints don't schedule more runs. The filter sees the event
        // before the window has handled it, hence the zero timer: the actions start once this
        // paint is over.
        m_framePending = false;
        QTimer::singleShot(0, this, &HomePageWidgetHost::runFrameActions);
    }
    return QObject::eventFilter(watched, event);
}

void HomePageWidgetHost::runFrameActions()
{
    m_framePending = false;
    std::vector<std::function<void()>> actions;
    // Emptying the member first lets an action call afterNextFrame again without changing the
    // vector being looped over. A timer that fires after the queue was emptied finds nothing to
    // repeat.
    actions.swap(m_frameActions);
    for (auto& action : actions) {
        action();
    }
}

void HomePageWidgetHost::scrollLogToEnd(int durationMs)
{
    if (m_logPane) {
        m_logPane->scrollToEnd(durationMs);
    }
}

} // namespace quillmere::ui
