#include "shell/window_memory.h"

#include "controller/home_page_state.h"

#include <QSettings>
#include <QWidget>

namespace quillmere::ui {

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString sourceKey = QStringLiteral("folders/lastSource");
const QString destinationKey = QStringLiteral("folders/lastDestination");

} // namespace

WindowMemory::WindowMemory(QWidget& window, HomePageState& state) : QObject(&window), m_window(window), m_state(state)
{
    const QSettings settings;
    m_keptSource = settings.value(sourceKey).toString();
    m_keptDestination = settings.value(destinationKey).toString();
    m_state.setLastFolders({m_keptSource, m_keptDestination});
    connect(&m_state, &HomePageState::changed, this, &WindowMemory::keepFolders);
}

bool WindowMemory::restoreGeometry()
{
    // A place kept on a screen that is gone is brought back onto this one by Qt.
    const QByteArray kept = QSettings().value(geometryKey).toByteArray();
    return !kept.isEmpty() && m_window.restoreGeometry(kept);
}

void WindowMemory::keepGeometry()
{
    QSettings().setValue(geometryKey, m_window.saveGeometry());
}

void WindowMemory::keepFolders()
{
    // Called on every change of the page, many times a second in a run: only a new choice is written.
    const QString source = m_state.sourcePath().value_or(QString());
    const QString destination = m_state.destPath().value_or(QString());
    if (!source.isEmpty() && source != m_keptSource) {
        m_keptSource = source;
        QSettings().setValue(sourceKey, source);
    }
    if (!destination.isEmpty() && destination != m_keptDestination) {
        m_keptDestination = destination;
        QSettings().setValue(destinationKey, destination);
    }
}

} // namespace quillmere::ui
