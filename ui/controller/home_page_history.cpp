// The history of recorded runs: listing them, undoing or forgetting any one, showing where its
// files went, the offer to pick up a run that stopped in a crash, and closing during a run.

#include "controller/home_page_state.h"

#include "controller/background_task.h"
#include "controller/path_text.h"
#include "controller/run_text.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace quillmere::ui {

namespace {

// Entries of a run with some left to undo shown before it is forgotten.
constexpr std::size_t entriesShownBeforeForget = 5;

QString fileNameOf(const std::filesystem::path& path)
{
    return toPathText(path.filename());
}

} // namespace

std::optional<RunSummary> undoTargetAmong(const FlattenEngine& engine, const std::vector<RunSummary>& runs)
{
    if (auto run = engine.newestRunToUndo(runs)) {
        return run;
    }
    // A record the history cannot read is still offered when nothing else is: its undo says why
    // it cannot be undone, instead of the record lying there unmentioned.
    const auto latest = engine.getLatestUndoLog();
    // A newest log that is among `runs` was readable and newestRunToUndo() passed it over, so
    // nothing is left to undo. Only a log missing from `runs` goes on as the target.
    if (!latest || std::any_of(runs.begin(), runs.end(), [&](const RunSummary& r) { return r.logPath == *latest; })) {
        return std::nullopt;
    }
    RunSummary unreadable;
    unreadable.logPath = *latest;
    return unreadable;
}

void HomePageState::checkExistingUndoLog()
{
    lookUpRuns(/*offerCrashed=*/false);
}

// Reads the runs and the undo target on a worker and hands both to takeRuns(). Dropping the
// earlier lookup first means that, of two overlapping ones, an older answer cannot replace a newer
// one. The work holds the engine and not `this`, because it may outlive this object.
void HomePageState::lookUpRuns(bool offerCrashed)
{
    dropTask(m_undoLookup);
    m_undoLookup = runThen(
        m_workers, *this,
        [engine = m_engine] {
            RunsLookup lookup{engine->listRuns(), std::nullopt};
            lookup.undoTarget = undoTargetAmong(*engine, lookup.runs);
            return lookup;
        },
        [this, offerCrashed](RunsLookup lookup) {
            // Cleared before takeRuns(), whose signals may lead to another lookup; clearing
            // afterwards would lose hold of that new task.
            m_undoLookup.clear();
            if (!m_disposed) {
                takeRuns(std::move(lookup), offerCrashed);
            }
        });
}

// Replaces m_runs, so a pointer from findRun() must not be kept across this call.
void HomePageState::takeRuns(RunsLookup lookup, bool offerCrashed)
{
    m_runs = std::move(lookup.runs);
    m_historyLoading = false;
    // During a run the list is still refreshed, but the undo target stays as it was.
    if (!running()) {
        m_lastUndoLogPath.reset();
        if (lookup.undoTarget) {
            m_lastUndoLogPath = lookup.undoTarget->logPath;
        }
    }
    Q_EMIT changed();
    Q_EMIT runsListed();
    // Only the newest run is looked at: an interrupted run below a later finished one brings no
    // offer. running() is asked again because a slot of the signals above may have started a run.
    if (offerCrashed && !m_runs.empty() && m_runs.front().state == RunSummary::State::interrupted &&
        !m_runs.front().kept && !running()) {
        offerCrashedRun(m_runs.front());
    }
}

void HomePageState::offerCrashedRun(const RunSummary& run)
{
    // Without a known total the message gives just the files placed, so it cannot read "12 of 0".
    QString message =
        run.total > 0
            ? tr("The last run on %1 stopped after %2 of %3.")
                  .arg(shortFolderText(run.destination), countText(run.placed), filesText(run.total))
            : tr("The last run on %1 stopped after %2.").arg(shortFolderText(run.destination), filesText(run.placed));
    message += QStringLiteral("\n\n") + tr("\"Undo it\" puts those files back where they were; \"Keep as it is\" "
                                           "leaves them where they are now, and the run stays in the history.");
    // The values follow the order of the buttons below: 0, 1, 2. "Decide later" changes nothing,
    // so the run can be offered again by a later lookup.
    enum Answer { later, keep, undo };
    QPointer<HomePageState> self(this);
    m_host.choose(tr("Interrupted run"), message, {tr("Decide later"), tr("Keep as it is"), tr("Undo it")},
                  [self, journal = run.logPath](int answer) {
                      // Things may have changed while the question stood open: this object may be
                      // gone, or another run may have begun.
                      if (!self || self->m_disposed || self->running()) {
                          return;
                      }
                      if (answer == undo) {
                          self->beginUndo(journal);
                      } else if (answer == keep) {
                          self->changeRecord([journal](const FlattenEngine& engine) { engine.keep(journal); });
                      }
                  });
}

// Applies `change` to the engine on a worker. A failure is caught there and comes back as text, to
// be shown on the GUI thread; nothing returned means success.
void HomePageState::changeRecord(std::function<void(const FlattenEngine&)> change)
{
    runThen(
        m_workers, *this,
        [engine = m_engine, change = std::move(change)]() -> std::optional<std::string> {
            try {
                change(*engine);
                return std::nullopt;
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        },
        [this](std::optional<std::string> failure) {
            if (m_disposed) {
                return;
            }
            if (failure) {
                alertUnlessGone(tr("History not changed"), QString::fromStdString(*failure), {});
            }
            // Read again after a failure too, so the list shows what is really recorded now.
            refreshHistory();
        });
}

void HomePageState::openHistory()
{
    if (m_historyOpen) {
        return;
    }
    m_historyOpen = true;
    // Set before changed(), so the history can open at once as loading, with the runs known so
    // far; takeRuns() clears it when the lookup arrives.
    m_historyLoading = true;
    Q_EMIT changed();
    refreshHistory();
}

// A lookup under way is not dropped: its result still updates m_runs and the undo target.
void HomePageState::closeHistory()
{
    if (!m_historyOpen) {
        return;
    }
    m_historyOpen = false;
    Q_EMIT changed();
}

// Does not offer a crashed run, or a failed "Keep as it is" would bring the same question straight
// back.
void HomePageState::refreshHistory()
{
    lookUpRuns(/*offerCrashed=*/false);
}

// Null when the run is not in the current list. The pointer is into m_runs and lasts until
// takeRuns() replaces it.
const RunSummary* HomePageState::findRun(const std::filesystem::path& logPath) const
{
    const auto run =
        std::find_if(m_runs.begin(), m_runs.end(), [&](const RunSummary& r) { return r.logPath == logPath; });
    return run != m_runs.end() ? &*run : nullptr;
}

void HomePageState::undoRun(const std::filesystem::path& logPath)
{
    const RunSummary* run = findRun(logPath);
    // running() covers a run of this object; the state covers a record listed as still under way.
    // A path that has left the list is ignored.
    if (running() || !run || run->state == RunSummary::State::running) {
        return;
    }
    continueUndo(*run);
}

void HomePageState::forgetRun(const std::filesystem::path& logPath)
{
    const RunSummary* found = findRun(logPath);
    if (running() || !found || found->state == RunSummary::State::running) {
        return;
    }
    // A copy, because m_runs may be replaced while the worker reads the entries or the question is
    // open.
    const RunSummary run = *found;
    if (run.state != RunSummary::State::partlyUndone) {
        return confirmForget(run, {}, {});
    }
    // The user sees which files are left, and why, before deciding.
    runThen(
        m_workers, *this,
        [engine = m_engine, log = run.logPath]() -> std::pair<std::vector<EntryLeft>, QString> {
            // A record that cannot be read does not prevent forgetting: the question is still
            // asked, with the failure in place of the entries.
            try {
                return {engine->entriesLeft(log, entriesShownBeforeForget), {}};
            } catch (const std::exception& e) {
                return {{}, QString::fromStdString(e.what())};
            }
        },
        [this, run](std::pair<std::vector<EntryLeft>, QString> left) {
            if (!m_disposed) {
                confirmForget(run, left.first, left.second);
            }
        });
}

void HomePageState::confirmForget(const RunSummary& run, const std::vector<EntryLeft>& left, const QString& failure)
{
    QString message = tr("Forget %1?\n\nIts record goes to the trash, where it can be recovered. Its files stay where "
                         "they are now, and it can no longer be undone from here.")
                          .arg(runTitle(run));
    if (!left.empty()) {
        message += QStringLiteral("\n\n") + tr("Left to undo:");
        // Both texts go in through one arg() call, so a file name that holds "%2" is not taken for
        // a placeholder.
        for (const EntryLeft& entry : left) {
            // The reason is the engine's own sentence, as the log gives it.
            message +=
                QStringLiteral("\n\u2022 ") +
                tr("%1: %2").arg(fileNameOf(entry.dest), entry.blocker.empty() ? tr("can still be put back")
                                                                               : QString::fromStdString(entry.blocker));
        }
        // `left` holds at most entriesShownBeforeForget entries: with 12 left to undo and 5
        // listed, the last line counts 7 more.
        if (run.leftToUndo > static_cast<std::int64_t>(left.size())) {
            message +=
                QStringLiteral("\n\u2022 ") + tr("and %1 more").arg(countText(run.leftToUndo - std::ssize(left)));
        }
    } else if (!failure.isEmpty()) {
        message += QStringLiteral("\n\n") + tr("Its record could not be read: %1").arg(failure);
    }
    enum Answer { cancel, forget };
    QPointer<HomePageState> self(this);
    m_host.choose(tr("Forget this run?"), message, {tr("Cancel"), tr("Forget")}, [self, log = run.logPath](int answer) {
        // The run is forgotten only on an explicit "Forget", and not if another run began while
        // the question was open.
        if (!self || self->m_disposed || answer != forget || self->running()) {
            return;
        }
        self->changeRecord([log](const FlattenEngine& engine) { engine.forget(log); });
    });
}

void HomePageState::showRunFolder(const std::filesystem::path& logPath)
{
    const RunSummary* run = findRun(logPath);
    if (!run) {
        return;
    }
    const QString folder = toPathText(run->destination);
    // Checked first so that a missing folder gets its own message, apart from a file manager that
    // fails to open it.
    if (!isExistingFolder(folder)) {
        return alertUnlessGone(folderTitle(),
                               tr("The folder %1 is no longer there.").arg(shortFolderText(run->destination)), {});
    }
    if (!m_host.openFolder(folder)) {
        alertUnlessGone(
            folderTitle(),
            tr("The folder %1 could not be opened in the file manager.").arg(shortFolderText(run->destination)), {});
    }
}

// Closes at once when idle. Otherwise it asks, and on "Stop and close" keeps closeNow until the
// cancelled run has ended.
void HomePageState::requestClose(std::function<void()> closeNow)
{
    if (!running()) {
        return closeNow();
    }
    if (m_closeWhenStopped) {
        return; // already asked: the window closes once the run has stopped
    }
    const QString message =
        m_runKind == RunKind::flatten
            ? tr("Stop the run and close?\n\nThe files handled so far stay where they are now, and the run stays in "
                 "the history, where it can be undone.")
            : tr("Stop the run and close?\n\nThe undo stops before its next file; what it has not put back stays in "
                 "the history, to undo later.");
    enum Answer { keepRunning, stopAndClose };
    QPointer<HomePageState> self(this);
    m_host.choose(tr("A run is under way"), message, {tr("Keep running"), tr("Stop and close")},
                  [self, closeNow = std::move(closeNow)](int answer) mutable {
                      if (!self || answer != stopAndClose) {
                          return;
                      }
                      // The run may have ended while the question was open. Its end would then no
                      // longer come to trigger a stored close, so the window closes here.
                      if (!self->running()) {
                          return closeNow();
                      }
                      // Stored before the cancel is requested, so that it is in place however soon
                      // the run stops.
                      self->m_closeWhenStopped = std::move(closeNow);
                      self->requestCancel();
                  });
}

} // namespace quillmere::ui
