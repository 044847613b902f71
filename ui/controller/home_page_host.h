#pragma once
// What the home screen's controller needs from the window that shows it: modal dialogs, the
// native folder picker, the file manager, a hook after the next drawn frame, and the output
// log's scroll. The app implements it with AppDialog, QFileDialog, QDesktopServices and its own
// widgets; tests answer from a script.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillmere::ui {

class HomePageHost {
public:
    virtual ~HomePageHost() = default;

    // Every dialog is titled by what it is about ("Confirm flatten", "Nothing to undo").

    /// Shows a modal question with the actions "Cancel" and "Continue" (primary); calls `done`
    /// once, with true only when "Continue" closed it (any other way of closing gives false).
    virtual void confirm(const QString& title, const QString& message, std::function<void(bool)> done) = 0;

    /// Shows a modal message with one "OK" action; calls `closed` once the dialog has gone,
    /// however it was closed. `closed` may be empty.
    virtual void alert(const QString& title, const QString& message, std::function<void()> closed) = 0;

    /// Shows a modal message with `actions` (labels, left to right; the last is primary); calls
    /// `done` once with the index of the action that closed it, or -1 when it closed without one.
    virtual void choose(const QString& title, const QString& message, const QStringList& actions,
                        std::function<void(int)> done) = 0;

    /// Shows `folder` in the desktop's file manager; false when it could not be opened.
    virtual bool openFolder(const QString& folder) = 0;

    /// Opens the native folder picker with `title`, showing `startIn` first; calls `done` once with
    /// the chosen folder's full path, or with nothing when the user cancelled.
    virtual void pickFolder(const QString& title, const QString& startIn,
                            std::function<void(std::optional<QString>)> done) = 0;

    /// Runs `action` once, right after the next frame of the window has been drawn.
    virtual void afterNextFrame(std::function<void()> action) = 0;

    /// Scrolls the output log, if it is on screen, smoothly to its greatest scroll offset at this
    /// moment, over `durationMs` milliseconds with an ease-out curve.
    virtual void scrollLogToEnd(int durationMs) = 0;
};

} // namespace quillmere::ui
