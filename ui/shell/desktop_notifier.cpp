/*
 * Each change of the run state reaches follow(), which compares it with the last value seen to
 * find where a run starts and ends. A start restarts the clock; an end that comes late enough,
 * with the window inactive, hands the status text to notify(), which sends it as a D-Bus call.
 */
#include "shell/desktop_notifier.h"

#include "controller/home_page_state.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <QWidget>

namespace quillmere::ui {

DesktopNotifier::DesktopNotifier(const HomePageState& state, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_window(window)
{
    connect(&state, &HomePageState::changed, this, &DesktopNotifier::follow);
}

void DesktopNotifier::follow()
{
    const bool running = m_state.running();
    // Changes also arrive in the middle of a run, so only the step from idle to running starts the
    // clock. A run of 9999 ms ends silently, one of 10000 ms may notify.
    if (running && !m_wasRunning) {
        m_runClock.start();
    } else if (!running && m_wasRunning && m_runClock.elapsed() >= longRunMs && !m_window->isActiveWindow()) {
        //: The summary of the desktop notification sent when a long run ends; its body is the status.
        notify(tr("Quillmere: the run has ended"), m_state.statusText());
    }
    // Stored last, because both tests above need the previous value.
    m_wasRunning = running;
}

bool DesktopNotifier::notify(const QString& summary, const QString& body)
{
    return notify(summary, body, QDBusConnection::sessionBus());
}

bool DesktopNotifier::notify(const QString& summary, const QString& body, const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString appId = QStringLiteral("io.github.quillmere.Quillmere");
    // The order and types must match the service's Notify method: 0u replaces no earlier
    // notification, and -1 leaves the display time to the server.
    call << QStringLiteral("Quillmere") << 0u << appId << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), appId}} << -1;
    // Sent without waiting: a desktop without the service simply does not answer.
    return QDBusConnection(bus).send(call);
}

} // namespace quillmere::ui
