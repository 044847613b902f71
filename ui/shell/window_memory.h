#pragma once
// What the window keeps between starts, in the user's settings (QSettings): its size and place,
// and the source and destination folders last chosen, where the folder pickers start next time.
// Never what a run does: deleting the source and the dry run start off every time.

#include <QObject>
#include <QString>

class QWidget;

namespace quillmere::ui {

class HomePageState;

class WindowMemory : public QObject {
    Q_OBJECT
public:
    /// Gives `state` its remembered folders and from now on keeps the folders chosen in it;
    /// `window` and `state` must outlive this object.
    WindowMemory(QWidget& window, HomePageState& state);

    /// Gives the window the size and place it had when last kept; false when none was kept.
    bool restoreGeometry();
    /// Keeps the window's size and place as it is now.
    void keepGeometry();

private:
    void keepFolders();

    QWidget& m_window;
    HomePageState& m_state;
    QString m_keptSource;      ///< as last written, so a change of the page costs no settings access
    QString m_keptDestination; ///< likewise
};

} // namespace quillmere::ui
