#pragma once
// Makes a whole window one drop target for items dragged in from the desktop: a drag entering
// the window, leaving it without a drop, and a drop with the dropped local paths in order are
// reported to the controller, in every state; only a dialog open over the window (AppDialog)
// refuses the drag before it gets here.

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

namespace quillmere::ui {

class HomePageState;

class WindowDropTarget : public QObject {
    Q_OBJECT
public:
    WindowDropTarget(QWidget* window, HomePageState& state);

    /// The local paths among the dragged URLs, in order.
    static QStringList localPaths(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    HomePageState& m_state;
};

} // namespace quillmere::ui
