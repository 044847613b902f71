// The home screen's two runs, flatten and undo: their checks and confirmations, the work on a
// worker thread, progress, and the closing report.

#include "controller/home_page_state.h"

#include "controller/background_task.h"
#include "controller/path_text.h"
#include "controller/run_monitor.h"
#include "controller/run_report.h"
#include "controller/run_text.h"

#include "quillmere/paths.h"

#include <QPointer>

#include <cmath>
#include <exception>
#include <utility>

namespace quillmere::ui {

/// What a run's worker hands back to the GUI thread.
struct HomePageState::RunOutcome {
    // Filled by the flatten worker alone, as `undone` is by the undo worker. The finishing methods
    // look at `failure` first and dereference a result only when `failure` is empty.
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
    // An index means something only together with `store`, which is why the plan shares ownership
    // of that listing: a rescan may give the screen another one while a dialog is open.
    std::vector<std::uint32_t> chosen;      ///< indices into `store` of the ticked visible files
    // True also when no destination was chosen. `options.destPath` is then left unset, so test
    // this flag before dereferencing it.
    bool sameFolder = true;

    /// The chosen files' paths, for the engine.
    std::vector<std::filesystem::path::string_type> selectedPaths() const;
};

namespace {

// Used twice per flatten: for the check at the start and again after "Continue", so both refusals
// read the same.
QString noSourceText()
{
    return HomePageState::tr("Select a valid source folder first.");
}

QString noSourceTitle()
{
    return HomePageState::tr("No source folder");
}

QString processingText()
{
    return HomePageState::tr("Processing…");
}

QString restoringText()
{
    return HomePageState::tr("Restoring…");
}

QString checkingText()
{
    return HomePageState::tr("Checking what the run will do…");
}

// Turns a caught exception into text that can travel to the GUI thread in RunOutcome. Rethrowing
// is the way to get the type back: a std::exception gives its `what()`, and anything else gives
// the fixed text.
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
    // Each run gets a fresh monitor, so no stop request or progress report of an earlier run can
    // reach this one. The worker holds its own share, so the monitor outlives the reset in
    // endRun().
    m_run = std::make_shared<RunMonitor>();
    m_runKind = kind;
    m_progressCurrent = 0;
    m_progressTotal = 0;
    m_lastRunIncomplete = false;
    m_statusText = status;
    emptyLog();
    // The counters are zeroed before the timer and clock start, and both signals go out last, so
    // listeners find the new run's state already complete.
    m_progressTimer.start();
    m_runClock.start();
    Q_EMIT changed();
    Q_EMIT runStarted(kind);
    return m_run;
}

// Both finishing methods call this before they do anything else. It leaves `m_closeWhenStopped`
// set, because reportRunEnd() still has to act on it.
void HomePageState::endRun()
{
    m_progressTimer.stop();
    // Picks up a last report that came after the final timer tick. It has to precede the reset of
    // `m_run`, from which it reads.
    takeProgress();
    m_run.reset();
    m_runKind = RunKind::none;
    if (m_historyOpen && !m_closeWhenStopped) {
        refreshHistory(); // the run's record changed, and with it the history
    }
}

std::optional<double> HomePageState::itemsPerSecond() const
{
    // The first seconds say little of the pace: a cold cache, folders still being created.
    constexpr qint64 settleMs = 2000;
    // The test for at least one finished item also keeps the pace above zero, which secondsLeft()
    // relies on when it divides by it.
    if (!running() || !m_runClock.isValid() || m_progressCurrent < 1 || m_runClock.elapsed() < settleMs) {
        return std::nullopt;
    }
    // The average since the run began, not the momentary speed: 300 items after 6000 ms give 300 *
    // 1000 / 6000 = 50 per second.
    return static_cast<double>(m_progressCurrent) * 1000.0 / static_cast<double>(m_runClock.elapsed());
}

std::optional<std::int64_t> HomePageState::secondsLeft() const
{
    const auto pace = itemsPerSecond();
    // No estimate without a pace, nor when the count has passed the total, which would give a
    // negative time.
    if (!pace || m_progressTotal < m_progressCurrent) {
        return std::nullopt;
    }
    // Rounded up, so that 0 appears only when no items are left: at 50 per second, 310 remaining
    // items take 6.2 seconds and are shown as 7.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(m_progressTotal - m_progressCurrent) / *pace));
}

// Copies the newest report from the worker's monitor into the fields the screen shows. Returns
// false, with nothing changed, when there is no run or the monitor has no report to give.
bool HomePageState::takeProgress()
{
    const std::optional<FlattenProgress> progress = m_run ? m_run->take() : std::nullopt;
    if (!progress) {
        return false;
    }
    m_progressCurrent = progress->current();
    m_progressTotal = progress->total();
    // A report without a file name moves the counters but keeps the status line as it was.
    if (!progress->currentFile().empty()) {
        m_statusText = QString::fromStdString(progress->currentFile());
    }
    return true;
}

// The common end of a run that threw. It expects endRun() to have been called already, and puts
// the reason in the status line, the log and the closing dialog.
void HomePageState::failRun(RunKind kind, const std::string& failure)
{
    const QString reason = QString::fromStdString(failure);
    const bool undo = kind == RunKind::undo;
    m_statusText = (undo ? tr("Undo failed: %1") : tr("Flatten failed: %1")).arg(reason);
    appendLogs({LogEntry(failure, LogType::error)});
    // An undo may have restored some entries before it failed: show the folder as it now is.
    if (undo && m_sourcePath && !m_disposed) {
        startScan(*m_sourcePath);
    }
    Q_EMIT changed();
    reportRunEnd((undo ? tr("Undo Failed\n\n%1") : tr("Flatten Failed\n\n%1")).arg(reason), kind);
}

void HomePageState::reportRunEnd(const QString& message, RunKind kind)
{
    // The exchange empties the member before the callback is called, so one request to close is
    // honoured once. Without such a request the result is an empty function and the dialog below
    // is shown.
    if (auto closeNow = std::exchange(m_closeWhenStopped, {})) {
        // The user chose to close once the run had stopped: the window goes without a report.
        Q_EMIT runFinished(kind);
        // Kept as the last step: closing may take this object with it, so no member is touched
        // afterwards.
        return closeNow();
    }
    // The answer arrives later, when this object may already be gone. The QPointer turns null in
    // that case, and the callback then does nothing.
    QPointer<HomePageState> self(this);
    alertUnlessGone(kind == RunKind::undo ? tr("Undo report") : tr("Flatten report"), message, [self, kind] {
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
        return alertUnlessGone(noSourceTitle(), noSourceText(), {});
    }
    if (m_selectedCount == 0) {
        return alertUnlessGone(tr("No files selected"), tr("Select at least one file to flatten."), {});
    }
    // An unset destination and one equal to the source both mean flattening in place. This also
    // ensures that `m_destPath` has a value wherever `sameFolder` is false.
    const bool sameFolder = !m_destPath || *m_destPath == *m_sourcePath;
    if (!sameFolder) {
        bool inside = false;
        try {
            inside = isWithin(canonicalPath(toFsPath(*m_destPath)), canonicalPath(toFsPath(*m_sourcePath)));
        } catch (const std::exception&) {
            inside = false; // the engine checks again and refuses with a log line
        }
        if (inside) {
            return alertUnlessGone(tr("Destination not allowed"),
                                   tr("Destination folder cannot be inside the source folder."), {});
        }
    }

    // The plan is taken once, here. The dry run, the check and the confirmed run all work from it,
    // not from the screen's later state.
    FlattenPlan plan = planFlatten(sameFolder);
    if (m_dryRun) {
        // A dry run changes nothing: it needs no question.
        return beginFlatten(std::move(plan));
    }
    // The question says what the run will do, as a dry run of the very same plan finds it. For a
    // very big run that check would take about as long as the run: the question says so instead.
    if (plan.chosen.size() > previewLimit) {
        return confirmFlatten(std::move(plan), std::nullopt, 0);
    }
    m_checking = true;
    const QString statusBefore = std::exchange(m_statusText, checkingText());
    Q_EMIT changed();
    struct Foreseen {
        std::optional<FlattenResult> result;
        std::int64_t resized = 0;
    };
    // `plan` is captured by copy on purpose. The worker sets `dryRun` and fills in the paths on
    // its copy, while the original, moved into the continuation below, keeps the options the real
    // run needs.
    auto preview = [engine = m_engine, plan]() mutable {
        Foreseen foreseen;
        // Files that grew or shrank since the list was made are worth a word before they move.
        foreseen.resized = engine->countResizedSince(plan.store->listing(), plan.chosen);
        try {
            plan.options.dryRun = true;
            plan.options.selectedPaths = plan.selectedPaths();
            // When this throws, `result` stays empty and the question is asked without the section
            // on consequences.
            foreseen.result = engine->preview(plan.options);
        } catch (const std::exception&) {
            // the run itself reports what is wrong
        }
        return foreseen;
    };
    runThen(m_workers, *this, std::move(preview),
            [this, plan = std::move(plan), statusBefore](Foreseen foreseen) mutable {
                m_checking = false;
                // The old status comes back only if the checking text is still there, so a message
                // set in the meantime is not overwritten.
                if (m_statusText == checkingText()) {
                    m_statusText = statusBefore;
                }
                Q_EMIT changed();
                confirmFlatten(std::move(plan), foreseen.result, foreseen.resized);
            });
}

// Puts the question together from the plan and, where there is one, the preview. `preview` is
// empty in two cases: the run is above `previewLimit`, or the check threw. Only the first gets a
// sentence of its own, and the size of the plan tells them apart.
void HomePageState::confirmFlatten(FlattenPlan plan, const std::optional<FlattenResult>& preview, std::int64_t resized)
{
    if (m_disposed) {
        return;
    }
    // `destPath` may be dereferenced because planFlatten() sets it whenever `sameFolder` is false.
    QString target = plan.sameFolder ? tr("the same folder") : toPathText(*plan.options.destPath);
    if (plan.options.organizeByCategory) {
        target = tr("%1 (organized by category)").arg(target);
    }
    const bool moving = plan.options.mode == FlattenMode::move;
    const int chosen = static_cast<int>(plan.chosen.size());
    QString message = (moving ? tr("%n file(s) will be moved into: %1", nullptr, chosen)
                              : tr("%n file(s) will be copied into: %1", nullptr, chosen))
                          .arg(target) +
                      QLatin1Char('\n') + optionsText(plan.options);
    if (preview) {
        RunPlanText text;
        text.source = plan.source;
        text.destination = plan.sameFolder ? plan.source : toPathText(*plan.options.destPath);
        text.byCategory = plan.options.organizeByCategory;
        text.moving = moving;
        text.listed = static_cast<std::int64_t>(plan.chosen.size());
        text.resized = resized;
        // `chopped(1)` drops the last character of the text. If consequencesText() comes to end
        // differently, this call and the line breaks put before the next sentence have to change
        // with it.
        message += QLatin1Char('\n') + consequencesText(text, *preview).chopped(1);
    } else if (plan.chosen.size() > previewLimit) {
        message += QLatin1Char('\n') +
                   tr("A run of this size is not checked beforehand: a dry run shows what it will do to each file.");
    }
    if (plan.options.deleteSource) {
        message += (preview ? QStringLiteral("\n\n") : QStringLiteral("\n")) +
                   tr("The source folder will be deleted afterward.");
    }

    QPointer<HomePageState> self(this);
    m_host.confirm(tr("Confirm flatten"), message, [self, plan = std::move(plan)](bool accepted) mutable {
        // Time has passed since the question was asked, so everything is tested again, including
        // whether another run has started. `self` has to come first, since the other tests go
        // through it.
        if (!self || self->m_disposed || !accepted || self->running()) {
            return;
        }
        // The confirmed folder or none: never another one chosen meanwhile.
        if (!isExistingFolder(plan.source)) {
            return self->alertUnlessGone(noSourceTitle(), noSourceText(), {});
        }
        self->beginFlatten(std::move(plan));
    });
}

// Called inside the workers, so that building one path per chosen file does not hold up the GUI
// thread. It needs `store`, and therefore has to run before the plan gives the listing up.
std::vector<std::filesystem::path::string_type> HomePageState::FlattenPlan::selectedPaths() const
{
    std::vector<std::filesystem::path::string_type> paths;
    paths.reserve(chosen.size());
    for (const std::uint32_t i : chosen) {
        paths.push_back(store->pathTextOf(i));
    }
    return paths;
}

// Requires `m_sourcePath` to be set; startFlatten() checks that first. Reads the screen's state
// and changes none of it.
HomePageState::FlattenPlan HomePageState::planFlatten(bool sameFolder) const
{
    FlattenPlan plan;
    plan.source = *m_sourcePath;
    plan.sameFolder = sameFolder;
    plan.store = m_store;
    plan.chosen.reserve(static_cast<std::size_t>(m_selectedCount));
    // Walking the visible list leaves out ticked files that are not shown, and keeps the order on
    // screen. `m_selected` is indexed by file, not by row: with visible files 4, 0, 2 and ticks on
    // 0, 3 and 4, `chosen` becomes 4, 0.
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
    // In place, the source is also where the results end up, so deleting it would take them along.
    // The user's setting is therefore ignored in that case.
    options.deleteSource = sameFolder ? false : m_deleteSourceAfter;
    options.organizeByCategory = m_organizeByCategory;
    options.dryRun = m_dryRun;
    options.skipIdentical = m_skipIdentical;
    options.keepFolderNames = m_keepFolderNames;
    return plan;
}

// Starts the work without asking anything; the checks and the question lie with the callers. What
// finishFlatten() needs later is copied into a RunShape first, because the plan itself moves to
// the worker.
void HomePageState::beginFlatten(FlattenPlan plan)
{
    m_cancelRequested = false;
    const bool dryRun = plan.options.dryRun;
    const bool sameFolder = plan.sameFolder;
    RunShape shape{dryRun, sameFolder, plan.options.mode == FlattenMode::move,
                   sameFolder ? plan.source : toPathText(*plan.options.destPath)};
    std::shared_ptr<RunMonitor> run = beginRun(RunKind::flatten, processingText());
    auto work = [engine = m_engine, run = std::move(run), plan = std::move(plan)]() mutable {
        RunOutcome outcome;
        try {
            // The order matters: the paths are built from the indices and the listing, and only
            // then are both given up, so the worker does not hold its share of the listing for the
            // whole run.
            plan.options.selectedPaths = plan.selectedPaths();
            plan.chosen = {};
            plan.store.reset();
            // A pointer into the monitor. The worker's own share in `run` keeps it valid until the
            // engine returns, whatever happens to `m_run`.
            plan.options.stop = &run->stop();
            outcome.flattened.emplace(
                engine->flatten(plan.options, [&run](const FlattenProgress& progress) { run->report(progress); }));
        } catch (...) {
            // Failures of every type end up here as text, so finishFlatten() is handed an outcome
            // in either case.
            outcome.failure = describe(std::current_exception());
        }
        return outcome;
    };
    runThen(m_workers, *this, std::move(work),
            [this, shape = std::move(shape)](RunOutcome outcome) { finishFlatten(std::move(outcome), shape); });
}

// Only asks the run to stop. It goes on until the engine returns, and the finishing method then
// reports as usual. While the check before the question is under way no run has begun, so the call
// has no effect.
void HomePageState::requestCancel()
{
    if (m_runKind == RunKind::none) {
        return;
    }
    // finishUndo() reads this flag to word its report, whereas a flatten goes by the `cancelled`
    // detail in its result.
    m_cancelRequested = true;
    if (m_run) {
        m_run->requestStop();
    }
    Q_EMIT changed();
}

void HomePageState::finishFlatten(RunOutcome outcome, const RunShape& shape)
{
    const bool dryRun = shape.dryRun;
    // Has to come before the status text is set: endRun() takes the last progress report, whose
    // file name would otherwise replace the summary.
    endRun();
    if (outcome.failure) {
        return failRun(RunKind::flatten, *outcome.failure);
    }

    const FlattenResult& result = *outcome.flattened;
    appendLogs(result.logs());
    // Put together from separately translated pieces, so each number gets its own plural form.
    // With 12 processed, 3 skipped and no errors it reads "12 file(s) processed, 3 skipped, 0
    // error(s)".
    m_statusText = dryRun ? tr("Dry Run Preview: %n file(s) simulated", nullptr, pluralCount(result.processed()))
                          : tr("%n file(s) processed", nullptr, pluralCount(result.processed())) +
                                tr(", %n skipped", nullptr, pluralCount(result.skipped())) +
                                tr(", %n error(s)", nullptr, pluralCount(result.errors()));
    // Files kept once are told where there are any, so a run without that option reads as always.
    if (result.details().identical > 0) {
        m_statusText += tr(", %n identical", nullptr, pluralCount(result.details().identical));
    }
    // A run that left no undo log keeps the earlier undo target in place.
    if (result.undoLogPath()) {
        m_lastUndoLogPath = result.undoLogPath();
        dropTask(m_undoLookup); // an older look-up knows less than this run
    }
    if (!dryRun) {
        // Both are required: the engine reports the deletion, and the folder is indeed no longer
        // there.
        if (result.details().sourceDeleted && m_sourcePath && !isExistingFolder(*m_sourcePath)) {
            // The source is gone: the list shows where its files went instead.
            m_sourcePath = shape.destination;
            // The old destination is now the source, so the next flatten works in place until
            // another destination is chosen. The scan of the old folder is abandoned and its list
            // emptied before the new scan starts.
            m_destPath.reset();
            abandonScan();
            setFiles(nullptr);
            if (m_sourcePath && !m_disposed) {
                startScan(*m_sourcePath);
            }
        } else if (m_sourcePath && !m_disposed) {
            startScan(*m_sourcePath);
        }
    }
    // Set for a cancelled run as well as for one with errors; beginRun() clears it again.
    m_lastRunIncomplete = result.details().cancelled || result.errors() > 0;
    Q_EMIT changed();

    QString message;
    if (dryRun) {
        message = tr("Dry Run Simulation Complete\n\n%n file(s) simulated. No files were modified.", nullptr,
                     pluralCount(result.processed()));
    } else {
        message =
            runEndTitle(result) + QStringLiteral("\n\n") +
            tr("%n file(s) processed.", nullptr, pluralCount(result.processed())) +
            (result.skipped() > 0 ? tr(" (%n duplicates skipped)", nullptr, pluralCount(result.skipped())) : QString());
    }
    if (const QString details = runDetailsText(result, dryRun, shape.moving); !details.isEmpty()) {
        message += QStringLiteral("\n\n") + details.chopped(1);
    }
    reportFlattenEnd(message, result, shape);
}

void HomePageState::reportFlattenEnd(const QString& message, const FlattenResult& result, const RunShape& shape)
{
    // With a close pending there must be no dialog with choices; reportRunEnd() carries out the
    // close instead.
    if (m_closeWhenStopped || m_disposed) {
        return reportRunEnd(message, RunKind::flatten);
    }
    // What the user may want next, beside "OK": the errors, the folder the files went to, the undo.
    QStringList actions;
    // Runs parallel to `actions`: each optional button adds one entry to both lists, in the same
    // order, so the index of the answer finds its function. With errors, moved files and an undo
    // log, the buttons are 0 to 2 and "OK" is 3, which has no function here.
    std::vector<std::function<void()>> onChoice;
    QPointer<HomePageState> self(this);
    if (result.errors() > 0) {
        actions << tr("Show errors");
        onChoice.push_back([self] {
            if (self) {
                self->setLogProblemsOnly(true);
            }
        });
    }
    if (!shape.dryRun && result.processed() > 0) {
        actions << tr("Open destination");
        // The folder is captured by value, since `shape` is only a reference and may be gone by
        // the time the user answers.
        onChoice.push_back([self, folder = shape.destination] {
            if (self && !self->m_host.openFolder(folder)) {
                self->alertUnlessGone(folderTitle(),
                                      tr("The folder %1 could not be opened in the file manager.").arg(folder), {});
            }
        });
    }
    if (const auto log = result.undoLogPath()) {
        actions << tr("Undo this run");
        onChoice.push_back([self, log = *log] {
            if (self && !self->running()) {
                self->beginUndo(log);
            }
        });
    }
    actions << tr("OK");
    m_host.choose(shape.dryRun ? tr("Dry run report") : tr("Flatten report"), message, actions,
                  [self, onChoice = std::move(onChoice)](int answer) {
                      if (!self) {
                          return;
                      }
                      // Emitted before the chosen action, so that listeners hear of the flatten's
                      // end before "Undo this run" emits `runStarted` for the undo.
                      Q_EMIT self->runFinished(RunKind::flatten);
                      // -1 (closed without a button) and the index of "OK" both fall outside the
                      // range and do nothing more.
                      if (answer >= 0 && answer < std::ssize(onChoice)) {
                          onChoice[static_cast<std::size_t>(answer)]();
                      }
                  });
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
            // Without a remembered log, undoTargetAmong() picks the run from the records. With
            // one, the run having exactly that log path is looked for.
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
            // Stored first, because continueUndo() searches `m_runs` for newer runs in the same
            // folders.
            m_runs = std::move(lookup.runs);
            continueUndo(lookup.undoTarget);
        });
}

void HomePageState::continueUndo(const std::optional<RunSummary>& run)
{
    // The look-up ran in the background, so a run may have started, or the screen been disposed
    // of, since startUndo() checked.
    if (m_disposed || running()) {
        return;
    }
    if (!run || !isExistingFile(run->logPath)) {
        return alertUnlessGone(tr("Nothing to undo"), tr("No undo log available."), {});
    }
    QString question;
    // Without a start time the run cannot be described or placed among the others, and the
    // question is just its last sentence.
    if (run->startedAt > 0) {
        const std::vector<RunSummary> newer = FlattenService::newerRunsInSameFolders(m_runs, *run);
        if (!newer.empty()) {
            question += tr("%Ln newer run(s) also changed files in %1; undo them first to get back exactly the "
                           "tree before this run.",
                           nullptr, static_cast<int>(newer.size()))
                            .arg(shortFolderText(run->destination)) +
                        QStringLiteral("\n\n");
        }
        QString title = runTitle(*run);
        // The title opens a sentence here, hence the capital. runTitle() must not return an empty
        // text, as the first character is accessed directly.
        title[0] = title[0].toUpper();
        question += title + QStringLiteral(".\n\n");
    }
    question += tr("Restore all files to their original locations?");
    QPointer<HomePageState> self(this);
    m_host.confirm(tr("Confirm undo"), question, [self, path = run->logPath](bool accepted) mutable {
        if (self && !self->m_disposed && accepted && !self->running()) {
            self->beginUndo(std::move(path));
        }
    });
}

// Asks no question and does not check for a run in progress; both callbacks that lead here test
// running() first. "Undo this run" in the flatten report comes here directly, without the
// confirmation.
void HomePageState::beginUndo(std::filesystem::path logPath)
{
    closeHistory();
    m_cancelRequested = false;
    std::shared_ptr<RunMonitor> run = beginRun(RunKind::undo, restoringText());
    auto work = [engine = m_engine, run = std::move(run), logPath = std::move(logPath)] {
        RunOutcome outcome;
        try {
            outcome.undone.emplace(engine->undo({logPath, &run->stop()},
                                                [&run](const FlattenProgress& progress) { run->report(progress); }));
            // Looked up after the undo, still on the worker, so the records already reflect it and
            // the GUI thread need not read them.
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
    m_statusText = tr("%n file(s) restored", nullptr, pluralCount(result.restored())) +
                   tr(", %n error(s)", nullptr, pluralCount(result.errors()));
    // Assigned even when empty: with no further run to undo, the old target must not stay, and the
    // next startUndo() goes back to searching the records.
    m_lastUndoLogPath = std::move(outcome.latestUndoLog);
    // A stopped undo counts as incomplete even without errors, because some files may not have
    // been restored.
    m_lastRunIncomplete = result.errors() > 0 || m_cancelRequested;
    // A look-up started earlier could otherwise finish late and put an outdated target over the
    // one just set.
    dropTask(m_undoLookup);
    if (m_sourcePath && !m_disposed) {
        startScan(*m_sourcePath);
    }
    Q_EMIT changed();
    reportRunEnd(m_cancelRequested
                     ? tr("Undo stopped — %n file(s) restored. The rest stays in the history, to undo "
                          "later.",
                          nullptr, pluralCount(result.restored()))
                     : tr("Undo complete — %n file(s) restored.", nullptr, pluralCount(result.restored())),
                 RunKind::undo);
}

} // namespace quillmere::ui
