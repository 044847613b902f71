#pragma once
// Shared pieces of the controller tests: a host whose dialogs and folder picker answer from a
// script, engine wrappers that can hold a run at a chosen file or a scan of a chosen folder,
// throw-away folder trees, waits on the state's signals, and an undo-log folder of its own for
// every test.

#include "controller/flatten_engine.h"
#include "controller/home_page_host.h"
#include "controller/home_page_state.h"
#include "controller/path_text.h"
#include "controller/translations.h"
#include "held_engine.h"
#include "qt_files.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

/// The controller speaks as the program does: US English with its plural forms ("1 file"), set up
/// as soon as the test's application is made.
inline void speakAsTheProgramDoes()
{
    QLocale::setDefault(quillmere::ui::installTranslations(*QCoreApplication::instance(),
                                                           QLocale(QLocale::English, QLocale::UnitedStates)));
}
Q_COREAPP_STARTUP_FUNCTION(speakAsTheProgramDoes)

namespace qmtest {

using namespace quillmere;
using namespace quillmere::ui;

/// A host that records every dialog and answers from a script, each answer a turn of the event
/// loop later, as a modal dialog would.
class ScriptedHost : public HomePageHost {
public:
    struct Shown {
        bool isConfirm;
        QString message;
    };

    /// Answers for the next confirmations, in order; an unscripted confirmation is declined.
    std::deque<bool> confirmAnswers;
    /// Answers for the next folder pickers, in order; an unscripted picker is cancelled.
    std::deque<std::optional<QString>> pickAnswers;
    /// Every confirmation and alert shown, in order.
    std::vector<Shown> shown;
    /// Titles of the folder pickers opened, in order.
    QStringList pickTitles;
    QStringList titles; ///< every dialog's title, in the order shown
    QStringList pickStarts;
    /// Durations of the log scrolls asked for, in order.
    std::vector<int> scrolls;
    /// Actions queued for after the next frame and not yet run.
    int pendingFrameActions = 0;
    /// Confirmations, alerts and pickers shown and not answered yet.
    int openDialogs = 0;
    /// Runs once while the next confirmation is open, just before it is answered: what the user
    /// does to the screen behind the dialog.
    std::function<void()> whileConfirmOpen;

    void confirm(const QString& title, const QString& message, std::function<void(bool)> done) override
    {
        titles << title;
        shown.push_back({true, message});
        bool answer = false;
        if (!confirmAnswers.empty()) {
            answer = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        ++openDialogs;
        QTimer::singleShot(0, [this, done = std::move(done), answer] {
            if (auto meanwhile = std::exchange(whileConfirmOpen, {})) {
                meanwhile();
            }
            done(answer);
            --openDialogs;
        });
    }

    /// Answers for the next choices (an action's index), in order; an unscripted choice closes
    /// without one (-1).
    std::deque<int> chooseAnswers;
    /// The actions of every choice shown, in order (its message goes to `shown` as a question).
    std::vector<QStringList> choiceActions;
    /// Folders shown in the file manager, in order.
    QStringList openedFolders;

    void choose(const QString& title, const QString& message, const QStringList& actions,
                std::function<void(int)> done) override
    {
        titles << title;
        // A report with actions beside its "OK" counts with the alerts, any other choice with the
        // questions.
        shown.push_back({actions.isEmpty() || actions.back() != QStringLiteral("OK"), message});
        choiceActions.push_back(actions);
        int answer = -1;
        if (!chooseAnswers.empty()) {
            answer = chooseAnswers.front();
            chooseAnswers.pop_front();
        }
        ++openDialogs;
        QTimer::singleShot(0, [this, done = std::move(done), answer] {
            done(answer);
            --openDialogs;
        });
    }

    bool openFolder(const QString& folder) override
    {
        openedFolders << folder;
        return true;
    }

    void alert(const QString& title, const QString& message, std::function<void()> closed) override
    {
        titles << title;
        shown.push_back({false, message});
        ++openDialogs;
        QTimer::singleShot(0, [this, closed = std::move(closed)] {
            if (closed) {
                closed();
            }
            --openDialogs;
        });
    }

    void pickFolder(const QString& title, const QString& startIn,
                    std::function<void(std::optional<QString>)> done) override
    {
        pickTitles << title;
        pickStarts << startIn;
        std::optional<QString> answer;
        if (!pickAnswers.empty()) {
            answer = pickAnswers.front();
            pickAnswers.pop_front();
        }
        ++openDialogs;
        QTimer::singleShot(0, [this, done = std::move(done), answer] {
            done(answer);
            --openDialogs;
        });
    }

    void afterNextFrame(std::function<void()> action) override
    {
        ++pendingFrameActions;
        QTimer::singleShot(0, [this, action = std::move(action)] {
            --pendingFrameActions;
            action();
        });
    }

    void scrollLogToEnd(int durationMs) override { scrolls.push_back(durationMs); }

    /// Messages of the alerts shown, in order.
    QStringList alerts() const { return messages(false); }
    /// Messages of the confirmations shown, in order.
    QStringList confirms() const { return messages(true); }

private:
    QStringList messages(bool confirms) const
    {
        QStringList out;
        for (const auto& s : shown) {
            if (s.isConfirm == confirms) {
                out << s.message;
            }
        }
        return out;
    }
};

/// The real engine, except that a scan of a held folder waits until released; counts the scans
/// that have returned.
class HeldScanEngine : public FlattenEngine {
public:
    FolderListing scanFolder(const std::filesystem::path& folder) const override
    {
        {
            std::unique_lock lock(m_mutex);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            m_wake.wait_until(lock, giveUp, [&] { return !m_held.contains(folder); });
        }
        FolderListing listing = FlattenEngine::scanFolder(folder);
        ++m_ended;
        return listing;
    }

    /// Holds the scans of `folder` from now on.
    void hold(const QString& folder)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(toFsPath(folder));
    }

    /// Lets every held scan go on; later scans are not held.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_held.clear();
        m_wake.notify_all();
    }

    /// Number of scans that have returned their listing.
    int scansEnded() const { return m_ended; }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::set<std::filesystem::path> m_held;
    mutable std::atomic<int> m_ended{0};
};

/// Paths, relative to `root` and sorted, of every plain file below it.
inline QStringList filesBelow(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out << QDir(root).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

/// Paths, relative to `root` and sorted, of every folder below it.
inline QStringList foldersBelow(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out << QDir(root).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

/// Names of the visible files, in list order, as "relativeDir/name" ("name" at the top).
inline QStringList visibleNames(const HomePageState& state)
{
    QStringList out;
    for (int i = 0; i < static_cast<int>(state.visibleFiles().size()); ++i) {
        const FileItem item = state.visibleFile(i);
        out << (item.relativeDir.isEmpty() ? item.name : item.relativeDir + QLatin1Char('/') + item.name);
    }
    return out;
}

/// Waits (the event loop running) until `done` is true.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    return QTest::qWaitFor(done, timeoutMs);
}

/// Lets the event loop run long enough for a result on its way to arrive, for checks that one
/// never does.
inline void settle()
{
    QTest::qWait(100);
}

/// Scans `folder` as the source and waits until its list is published.
inline bool scanAndWait(HomePageState& state, const QString& folder)
{
    QSignalSpy finished(&state, &HomePageState::scanFinished);
    state.scanFolder(folder);
    return finished.wait(10000);
}

/// Starts the flatten (confirmation scripted by the caller) and waits until its run has ended
/// and its closing message is dismissed.
inline bool flattenAndWait(HomePageState& state)
{
    QSignalSpy finished(&state, &HomePageState::runFinished);
    state.startFlatten();
    return finished.wait(20000);
}

/// Starts "Undo Last" (confirmation scripted by the caller) and waits until its run has ended
/// and its closing message is dismissed.
inline bool undoAndWait(HomePageState& state)
{
    QSignalSpy finished(&state, &HomePageState::runFinished);
    state.startUndo();
    return finished.wait(20000);
}

/// Chooses `folder` in the destination picker and waits until it is the destination.
inline bool pickDest(HomePageState& state, ScriptedHost& host, const QString& folder)
{
    host.pickAnswers.push_back(folder);
    state.pickDest();
    return waitUntil([&] { return state.destPath() == folder; });
}

/// A fresh undo-log folder (LOCALAPPDATA) for one test, so no test reads or writes the real one;
/// the other places a run could write to (state, data, home) point into throw-away folders too.
class UndoLogHome {
public:
    UndoLogHome()
    {
        qputenv("LOCALAPPDATA", m_dir.path().toLocal8Bit());
        qunsetenv("APPDATA");
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "HOME"}) {
            const QString folder = m_elsewhere.path() + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(folder);
            qputenv(name, folder.toLocal8Bit());
        }
    }
    /// The folder the engine writes undo logs to.
    QString logDir() const { return m_dir.path() + QStringLiteral("/Quillmere/undo_logs"); }
    /// The undo logs now in it, sorted by name.
    QStringList logs() const { return QDir(logDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_elsewhere;
};

/// Text of a path, for comparing with the state's texts.
inline QString text(const std::filesystem::path& path)
{
    return toPathText(path);
}

} // namespace qmtest
