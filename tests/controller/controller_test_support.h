#pragma once
// Shared pieces of the controller tests: a host whose dialogs and folder picker answer from a
// script, an engine wrapper that can hold a run at a chosen file, throw-away folder trees, and
// an undo-log folder of its own for every test.

#include "controller/flatten_engine.h"
#include "controller/home_page_host.h"
#include "controller/home_page_state.h"
#include "controller/path_text.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
#include <utility>
#include <vector>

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
    /// Durations of the log scrolls asked for, in order.
    std::vector<int> scrolls;
    /// Actions queued for after the next frame and not yet run.
    int pendingFrameActions = 0;
    /// Runs once while the next confirmation is open, just before it is answered: what the user
    /// does to the screen behind the dialog.
    std::function<void()> whileConfirmOpen;

    void confirm(const QString& message, std::function<void(bool)> done) override
    {
        shown.push_back({true, message});
        bool answer = false;
        if (!confirmAnswers.empty()) {
            answer = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        QTimer::singleShot(0, [this, done = std::move(done), answer] {
            if (auto meanwhile = std::exchange(whileConfirmOpen, {}))
                meanwhile();
            done(answer);
        });
    }

    void alert(const QString& message, std::function<void()> closed) override
    {
        shown.push_back({false, message});
        if (closed)
            QTimer::singleShot(0, std::move(closed));
    }

    void pickFolder(const QString& title, std::function<void(std::optional<QString>)> done) override
    {
        pickTitles << title;
        std::optional<QString> answer;
        if (!pickAnswers.empty()) {
            answer = pickAnswers.front();
            pickAnswers.pop_front();
        }
        QTimer::singleShot(0, [done = std::move(done), answer] { done(answer); });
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
            if (s.isConfirm == confirms)
                out << s.message;
        }
        return out;
    }
};

/// The real engine, except that a flatten run waits before its file number `holdAt` (1-based)
/// and an undo run waits after its opening report, until released or (flatten) cancelled.
class HeldEngine : public FlattenEngine {
public:
    explicit HeldEngine(int holdAt) : m_holdAt(holdAt) {}

    FlattenResult flatten(const FlattenOptions& options, const ProgressCallback& onProgress,
                          const CancelCallback& isCancelled) const override
    {
        int asked = 0;
        return FlattenEngine::flatten(options, onProgress, [&] {
            if (++asked == m_holdAt)
                hold(isCancelled);
            return isCancelled();
        });
    }

    UndoResult undo(const ProgressCallback& onProgress, const std::filesystem::path& logPath) const override
    {
        bool first = true;
        return FlattenEngine::undo(
            [&](const FlattenProgress& progress) {
                onProgress(progress);
                if (std::exchange(first, false))
                    hold({});
            },
            logPath);
    }

    /// Lets a held run go on.
    void release() const
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    /// True while a run is held.
    bool holding() const { return m_holding; }

private:
    void hold(const CancelCallback& isCancelled) const
    {
        m_holding = true;
        std::unique_lock lock(m_mutex);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The cancel flag is not a condition variable: look at it a few times a second.
        while (!m_released && !(isCancelled && isCancelled()) && std::chrono::steady_clock::now() < giveUp)
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
        m_holding = false;
    }

    int m_holdAt;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    mutable bool m_released = false;
    mutable std::atomic<bool> m_holding{false};
};

/// Writes `content` to `root`/`relative`, creating the folders on the way.
inline void writeFile(const QString& root, const QString& relative, const QByteArray& content = "x")
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

/// Paths, relative to `root` and sorted, of every plain file below it.
inline QStringList filesBelow(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

/// Paths, relative to `root` and sorted, of every folder below it.
inline QStringList foldersBelow(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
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

/// Scans `folder` as the source and waits for the scan to end.
inline bool scanAndWait(HomePageState& state, const QString& folder)
{
    bool ended = false;
    state.scanFolder(folder, [&ended] { ended = true; });
    return waitUntil([&] { return ended; });
}

/// Runs an action that takes a completion and waits for it.
inline bool runAndWait(const std::function<void(std::function<void()>)>& action, int timeoutMs = 20000)
{
    auto ended = std::make_shared<bool>(false);
    action([ended] { *ended = true; });
    return waitUntil([ended] { return *ended; }, timeoutMs);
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
