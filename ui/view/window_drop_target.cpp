/*
 * Filters the window's events so that drags carrying URLs are accepted and passed to the
 * HomePageState without the window having drag handlers of its own. Entering and leaving switch
 * the hover state, and a drop hands over the local paths.
 */
#include "view/window_drop_target.h"

#include "controller/home_page_state.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quillmere::ui {

WindowDropTarget::WindowDropTarget(QWidget* window, HomePageState& state)
    : QObject(window)
    , m_window(window)
    , m_state(state)
{
    // Without this Qt would not deliver drag events to the window, and the filter would see none.
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
}

QStringList WindowDropTarget::localPaths(const QMimeData* data)
{
    QStringList paths;
    if (data == nullptr) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        // A file dropped together with a web link yields one path; links alone yield an empty
        // list, which still reaches handleDrop.
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

bool WindowDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!enter->mimeData()->hasUrls()) {
            return false;
        }
        enter->acceptProposedAction();
        m_state.setDragHovering(true);
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (!move->mimeData()->hasUrls()) {
            return false;
        }
        move->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        m_state.setDragHovering(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) {
            return false;
        }
        drop->acceptProposedAction();
        // Qt sends no DragLeave after a drop, so this call is the controller's sign that the drag
        // has ended.
        m_state.handleDrop(localPaths(drop->mimeData()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace quillmere::ui
