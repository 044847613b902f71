#pragma once
// Tells the desktop that a long run has ended while the window was not in front: one
// notification through the freedesktop notification service on the session bus. Where no such
// service answers (no bus, another desktop), nothing is shown and nothing waits.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QDBusConnection;

namespace quillmere::ui {

class HomePageState;

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    /// Runs shorter than this end without a notification.
    static constexpr qint64 longRunMs = 10000;

    /// Follows the runs of `state` shown in `window`; both must outlive it.
    DesktopNotifier(const HomePageState& state, QWidget* window, QObject* parent = nullptr);

    /// Asks the notification service on `bus` (the session bus when not given) to show `summary`
    /// and `body`; false when that bus cannot be reached. Does not wait for the answer.
    static bool notify(const QString& summary, const QString& body);
    static bool notify(const QString& summary, const QString& body, const QDBusConnection& bus);

private:
    void follow();

    const HomePageState& m_state;
    QWidget* m_window;
    QElapsedTimer m_runClock;
    bool m_wasRunning = false;
};

} // namespace quillmere::ui
