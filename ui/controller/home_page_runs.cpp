// The home screen's two runs, flatten and undo: their checks and confirmations, the work on a
// worker thread, progress, and the closing report.

#include "controller/home_page_state.h"

#include "controller/background_task.h"
#include "controller/path_text.h"
#include "controller/run_monitor.h"
#include "controller/run_text.h"

#include "quillmere/paths.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace quillmere::ui {

/// What a run's worker hands back to the GUI thread.
struct HomePageState::RunOutcome {
    std::optional<FlattenResult> flattened;
    std::optional<UndoResult> undone;
    std::optional<std::filesystem::path> latestUndoLog; ///< after an undo: the next undo target
    std::optional<std::string> failure;                 ///< why the run failed as a whole
};

/// A flatten as its confirmation put it, taken when the question is composed: "Continue" runs
/// what the user read, whatever the screen shows by the time the answer comes.
struct HomePageState::FlattenPlan {
    QString source;                         ///< the source folder as chosen, looked at again on "Continue"
    FlattenOptions options;                 ///< everything but the chosen paths
    std::shared_ptr<const FileStore> store; ///< the listing the ticks were made in
    std::vector<std::uint32_t> chosen;      ///< indices into `store` of the ticked visible files
    bool sameFolder = true;
};

namespace {

const QString noSourceText = QStringLiteral("Select a valid source folder first.");
const QString processingText = QStringLiteral("Processing\u2026");
const QString restoringText = QStringLiteral("Restoring\u2026");

QString number(std::int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

std::string describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

} // namespace

// --- Both runs ----------------------------------------------------------------------------

std::shared_ptr<RunMonitor> HomePageState::beginRun(RunKind kind, const QString& status)
{
    m_run = std::make_shared<RunMonitor>();
    m_runKind = kind;
    m_progressCurrent = 0;
    m_progressTotal = 0;
    m_statusText = status;
    emptyLog();
    m_progressTimer.start();
    Q_EMIT changed();
    Q_EMIT runStarted(kind);
    return m_run;
}

void HomePageState::endRun()
{
    m_progressTimer.stop();
    takeProgress();
    m_run.reset();
    m_runKind = RunKind::none;
    if (m_historyOpen && !m_closeWhenStopped) {
        refreshHistory(); // the run's record changed, and with it the history
    }
}

bool HomePageState::takeProgress()
{
    const std::optional<FlattenProgress> progress = m_run ? m_run->take() : std::nullopt;
    if (!progress) {
        return false;
    }
    m_progressCurrent = progress->current();
    m_progressTotal = progress->total();
    if (!progress->currentFile().empty()) {
        m_statusText = QString::fromStdString(progress->currentFile());
    }
    return true;
}

void HomePageState::failRun(RunKind kind, const std::string& failure)
{
    const QString reason = QString::fromStdString(failure);
    const bool undo = kind == RunKind::undo;
    m_statusText = (undo ? QStringLiteral("Undo failed: ") : QStringLiteral("Flatten failed: ")) + reason;
    appendLogs({LogEntry(failure, LogType::error)});
    // An undo may have restored some entries before it failed: show the folder as it now is.
    if (undo && m_sourcePath && !m_disposed) {
        startScan(*m_sourcePath);
    }
    Q_EMIT changed();
    reportRunEnd((undo ? QStringLiteral("Undo Failed\n\n") : QStringLiteral("Flatten Failed\n\n")) + reason, kind);
}

void HomePageState::reportRunEnd(const QString& message, RunKind kind)
{
    if (auto closeNow = std::exchange(m_closeWhenStopped, {})) {
        // The user chose to close once the run had stopped: the window goes without a report.
        Q_EMIT runFinished(kind);
        return closeNow();
    }
    QPointer<HomePageState> self(this);
    alertUnlessGone(message, [self, kind] {
        if (self) {
            Q_EMIT self->runFinished(kind);
        }
    });
}

// --- Flatten ------------------------------------------------------------------------------

void HomePageState::startFlatten()
{
    if (running()) {
        return;
    }
    if (!m_sourcePath || !isExistingFolder(*m_sourcePath)) {
        return alertUnlessGone(noSourceText, {});
    }
    if (m_selectedCount == 0) {
        return alertUnlessGone(QStringLiteral("Select at least one file to flatten."), {});
    }
    const bool sameFolder = !m_destPath || *m_destPath == *m_sourcePath;
    if (!sameFolder) {
        bool inside = false;
        try {
            inside = isWithin(canonicalPath(toFsPath(*m_destPath)), canonicalPath(toFsPath(*m_sourcePath)));
        } catch (const std::exception&) {
            inside = false; // the engine checks again and refuses with a log line
        }
        if (inside) {
            return alertUnlessGone(QStringLiteral("Destination folder cannot be inside the source folder."), {});
        }
    }

    QString message;
    if (m_dryRun) {
        message += QStringLiteral("[DRY RUN PREVIEW MODE]\n");
    }
    QString target = sameFolder ? QStringLiteral("the same folder") : *m_destPath;
    if (m_organizeByCategory) {
        target += QStringLiteral(" (organized by category)");
    }
    message += QString::number(m_selectedCount) + QStringLiteral(" file(s) will be ") +
               (m_mode == FlattenMode::move ? QStringLiteral("moved") : QStringLiteral("copied")) +
               QStringLiteral(" into: ") + target + QStringLiteral("\n");
    if (!sameFolder && m_deleteSourceAfter) {
        message += QStringLiteral("\nThe source folder will be deleted afterward.");
    }

    QPointer<HomePageState> self(this);
    m_host.confirm(message, [self, plan = planFlatten(sameFolder)](bool accepted) mutable {
        if (!self || self->m_disposed || !accepted || self->running()) {
            return;
        }
        // The confirmed folder or none: never another one chosen meanwhile.
        if (!isExistingFolder(plan.source)) {
            return self->alertUnlessGone(noSourceText, {});
        }
        self->beginFlatten(std::move(plan));
    });
}

HomePageState::FlattenPlan HomePageState::planFlatten(bool sameFolder) const
{
    FlattenPlan plan;
    plan.source = *m_sourcePath;
    plan.sameFolder = sameFolder;
    plan.store = m_store;
    plan.chosen.reserve(static_cast<std::size_t>(m_selectedCount));
    for (const std::uint32_t i : m_visible) {
        if (m_selected[i]) {
            plan.chosen.push_back(i);
        }
    }

    FlattenOptions& options = plan.options;
    options.sourcePath = toFsPath(*m_sourcePath);
    if (!sameFolder && m_destPath) {
        options.destPath = toFsPath(*m_destPath);
    }
    options.mode = m_mode;
    options.conflictStrategy = m_conflictStrategy;
    options.deleteSource = sameFolder ? false : m_deleteSourceAfter;
    options.organizeByCategory = m_organizeByCategory;
    options.dryRun = m_dryRun;
    return plan;
}

void HomePageState::beginFlatten(FlattenPlan plan)
{
    m_cancelRequested = false;
    const bool dryRun = plan.options.dryRun;
    const bool sameFolder = plan.sameFolder;
    const bool deleteSource = plan.options.deleteSource;
    std::shared_ptr<RunMonitor> run = beginRun(RunKind::flatten, processingText);
    auto work = [engine = m_engine, run = std::move(run), plan = std::move(plan)]() mutable {
        RunOutcome outcome;
        try {
            plan.options.selectedPaths.reserve(plan.chosen.size());
            for (const std::uint32_t i : plan.chosen) {
                plan.options.selectedPaths.push_back(plan.store->pathTextOf(i));
            }
            plan.chosen = {};
            plan.store.reset();
            outcome.flattened.emplace(engine->flatten(
                plan.options, [&run](const FlattenProgress& progress) { run->report(progress); },
                [&run] { return run->stopRequested(); }));
        } catch (...) {
            outcome.failure = describe(std::current_exception());
        }
        return outcome;
    };
    runThen(m_workers, *this, std::move(work), [this, dryRun, sameFolder, deleteSource](RunOutcome outcome) {
        finishFlatten(std::move(outcome), dryRun, sameFolder, deleteSource);
    });
}

void HomePageState::requestCancel()
{
    if (m_runKind != RunKind::flatten) {
        return;
    }
    m_cancelRequested = true;
    if (m_run) {
        m_run->requestStop();
    }
    Q_EMIT changed();
}

void HomePageState::finishFlatten(RunOutcome outcome, bool dryRun, bool sameFolder, bool deleteSource)
{
    endRun();
    if (outcome.failure) {
        return failRun(RunKind::flatten, *outcome.failure);
    }

    const FlattenResult& result = *outcome.flattened;
    appendLogs(result.logs());
    m_statusText =
        dryRun ? QStringLiteral("Dry Run Preview: ") + number(result.processed()) + QStringLiteral(" file(s) simulated")
               : number(result.processed()) + QStringLiteral(" file(s) processed, ") + number(result.skipped()) +
                     QStringLiteral(" skipped, ") + number(result.errors()) + QStringLiteral(" error(s)");
    if (result.undoLogPath()) {
        m_lastUndoLogPath = result.undoLogPath();
        dropTask(m_undoLookup); // an older look-up knows less than this run
    }
    if (!dryRun) {
        // A run asked to delete its source and had no errors: forget the source, but only when
        // the folder is really gone (a cancelled run keeps it).
        const bool deletionAsked = !sameFolder && deleteSource && result.errors() == 0;
        if (deletionAsked && m_sourcePath && !isExistingFolder(*m_sourcePath)) {
            m_sourcePath.reset();
            m_destPath.reset();
            abandonScan();
            setFiles(nullptr);
        } else if (m_sourcePath && !m_disposed) {
            startScan(*m_sourcePath);
        }
    }
    Q_EMIT changed();

    reportRunEnd(dryRun ? QStringLiteral("Dry Run Simulation Complete\n\n") + number(result.processed()) +
                              QStringLiteral(" file(s) simulated. No files were modified.")
                        : QStringLiteral("Operation Finished\n\n") + number(result.processed()) +
                              QStringLiteral(" file(s) processed.") +
                              (result.skipped() > 0 ? QStringLiteral(" (") + number(result.skipped()) +
                                                          QStringLiteral(" duplicates skipped)")
                                                    : QString()),
                 RunKind::flatten);
}

// --- Undo ---------------------------------------------------------------------------------

void HomePageState::startUndo()
{
    if (running()) {
        return;
    }
    // The run is named in the question: its summary comes from the records as they are now.
    runThen(
        m_workers, *this,
        [engine = m_engine, target = m_lastUndoLogPath]() -> RunsLookup {
            RunsLookup lookup{engine->listRuns(), std::nullopt};
            if (!target) {
                lookup.undoTarget = undoTargetAmong(*engine, lookup.runs);
                return lookup;
            }
            for (const RunSummary& run : lookup.runs) {
                if (run.logPath == *target) {
                    lookup.undoTarget = run;
                }
            }
            if (!lookup.undoTarget && isExistingFile(*target)) {
                lookup.undoTarget.emplace().logPath = *target; // a record the history cannot read: undo says why
            }
            return lookup;
        },
        [this](RunsLookup lookup) {
            m_runs = std::move(lookup.runs);
            continueUndo(lookup.undoTarget);
        });
}

void HomePageState::continueUndo(const std::optional<RunSummary>& run)
{
    if (m_disposed || running()) {
        return;
    }
    if (!run || !isExistingFile(run->logPath)) {
        return alertUnlessGone(QStringLiteral("No undo log available."), {});
    }
    QString question;
    if (run->startedAt > 0) {
        const std::vector<RunSummary> newer = FlattenService::newerRunsInSameFolders(m_runs, *run);
        if (!newer.empty()) {
            question += QStringLiteral("%1 newer %2 also changed files in %3; undo them first to get back exactly the "
                                       "tree before this run.\n\n")
                            .arg(countText(std::ssize(newer)),
                                 newer.size() == 1 ? QStringLiteral("run") : QStringLiteral("runs"),
                                 shortFolderText(run->destination));
        }
        QString title = runTitle(*run);
        title[0] = title[0].toUpper();
        question += title + QStringLiteral(".\n\n");
    }
    question += QStringLiteral("Restore all files to their original locations?");
    QPointer<HomePageState> self(this);
    m_host.confirm(question, [self, path = run->logPath](bool accepted) mutable {
        if (self && !self->m_disposed && accepted && !self->running()) {
            self->beginUndo(std::move(path));
        }
    });
}

void HomePageState::beginUndo(std::filesystem::path logPath)
{
    closeHistory();
    std::shared_ptr<RunMonitor> run = beginRun(RunKind::undo, restoringText);
    auto work = [engine = m_engine, run = std::move(run), logPath = std::move(logPath)] {
        RunOutcome outcome;
        try {
            outcome.undone.emplace(
                engine->undo([&run](const FlattenProgress& progress) { run->report(progress); }, logPath));
            if (auto next = undoTargetAmong(*engine, engine->listRuns())) {
                outcome.latestUndoLog = next->logPath;
            }
        } catch (...) {
            outcome.failure = describe(std::current_exception());
        }
        return outcome;
    };
    runThen(m_workers, *this, std::move(work), [this](RunOutcome outcome) { finishUndo(std::move(outcome)); });
}

void HomePageState::finishUndo(RunOutcome outcome)
{
    endRun();
    if (outcome.failure) {
        return failRun(RunKind::undo, *outcome.failure);
    }

    const UndoResult& result = *outcome.undone;
    appendLogs(result.logs());
    m_statusText = number(result.restored()) + QStringLiteral(" file(s) restored, ") + number(result.errors()) +
                   QStringLiteral(" error(s)");
    m_lastUndoLogPath = std::move(outcome.latestUndoLog);
    dropTask(m_undoLookup);
    if (m_sourcePath && !m_disposed) {
        startScan(*m_sourcePath);
    }
    Q_EMIT changed();
    reportRunEnd(QStringLiteral("Undo complete \u2014 ") + number(result.restored()) +
                     QStringLiteral(" file(s) restored."),
                 RunKind::undo);
}

} // namespace quillmere::ui
