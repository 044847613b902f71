#pragma once
// The home screen's controller: every piece of state the one screen shows, and every operation
// its controls run. The view keeps nothing of its own: it draws from the read accessors below
// after each changed() signal and calls the operations from its controls; its list models follow
// the finer signals. Headless: dialogs, the folder picker and frame timing come through
// HomePageHost.
//
// Threading: lives on the GUI thread. Scans, flatten runs, undo runs and undo-log look-ups run
// through QtConcurrent on a thread pool of its own (an abandoned scan keeps its thread until its
// listing ends, and a new scan or run must not wait behind it); each result comes back through a
// QFutureWatcher it owns, so a result never arrives once it is gone, and the result of a scan
// superseded meanwhile is dropped unread. The work holds copies and the engine, never the state.
// Every state change made by an operation or by a result that arrives ends in exactly one
// changed() signal; the signals for the lists (visible files, log) come before it, the ones for
// scans and runs after it. During a run, progress is redrawn at most once per frame
// (progressFrameMs), and once more when the run ends.

#include "controller/file_store.h"
#include "controller/flatten_engine.h"
#include "controller/home_page_host.h"

#include "quillmere/categories.h"
#include "quillmere/flatten_service.h"
#include "quillmere/records.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillmere::ui {

/// One file of the list, as the view shows it; built on demand from the compact store.
struct FileItem {
    std::filesystem::path file; ///< full path as the listing reported it (lossless)
    QString name;               ///< the name with extension, as text to show
    QString relativeDir;        ///< the holding folder relative to the source, "" for the source itself
    std::int64_t size = 0;      ///< bytes; 0 when it could not be read
    QString category;           ///< "Images", "Videos", "Audio", "Documents", "Archives" or "Others"
    bool selected = true;       ///< included in the next run
};

/// Which kind of run is under way.
enum class RunKind { none, flatten, undo };

class RunMonitor;

class HomePageState : public QObject {
    Q_OBJECT
public:
    /// Duration of the output log's scroll to its end, in milliseconds.
    static constexpr int logScrollDurationMs = 150;
    /// Most files a run may have for its question to come from a dry run of it first; above, the
    /// check would take about as long as the run itself.
    static constexpr std::size_t previewLimit = 100000;
    /// Shortest interval between two progress redraws during a run, in milliseconds.
    static constexpr int progressFrameMs = 16;

    /// A screen state with every default; `host` must outlive it.
    explicit HomePageState(HomePageHost& host, QObject* parent = nullptr);
    /// The same, with the engine calls made through `engine` (a default FlattenEngine when null).
    HomePageState(HomePageHost& host, std::shared_ptr<const FlattenEngine> engine, QObject* parent = nullptr);
    /// Asks a running flatten to stop at its next file, drops every result still to come, and
    /// waits for the work still on its threads.
    ~HomePageState() override;

    // --- State, read by the view ------------------------------------------------------------

    /// The chosen source folder as the user gave it, or nothing.
    const std::optional<QString>& sourcePath() const { return m_sourcePath; }
    /// The chosen different destination folder as the user gave it; nothing means the source itself.
    const std::optional<QString>& destPath() const { return m_destPath; }
    /// The folders chosen in earlier sessions, where the pickers start when none is chosen now.
    struct LastFolders {
        QString source;
        QString destination;
    };
    /// Gives the folders chosen in earlier sessions (empty: none known).
    void setLastFolders(LastFolders folders) { m_lastFolders = std::move(folders); }
    /// Move or copy (default move).
    FlattenMode mode() const { return m_mode; }
    /// What a run does with a taken target name (default autoRename).
    ConflictStrategy conflictStrategy() const { return m_conflictStrategy; }
    /// Delete the source folder after a run to a different destination (default false).
    bool deleteSourceAfter() const { return m_deleteSourceAfter; }
    /// Sort files into category subfolders (default false).
    bool organizeByCategory() const { return m_organizeByCategory; }
    /// Simulate only (default false).
    bool dryRun() const { return m_dryRun; }
    /// A file whose target name holds its very bytes is kept once (the engine's skipIdentical).
    bool skipIdentical() const { return m_skipIdentical; }
    /// Files are named by their folders too (the engine's keepFolderNames).
    bool keepFolderNames() const { return m_keepFolderNames; }
    /// Number of files of the latest published scan (N of the action button).
    int fileCount() const { return static_cast<int>(m_store->size()); }
    /// The folders the latest scan could not read, a line each ("Could not read folder …: why"),
    /// at most a few, then how many more: their files are missing from the list.
    QStringList unreadableFolders() const;
    /// File `index` (0 ≤ index < fileCount()) of the latest scan, in list order.
    FileItem fileAt(int index) const;
    /// True while the newest scan is under way.
    bool scanning() const { return m_scanning; }
    /// The name filter exactly as typed; the filter box shows this text.
    const QString& filterQuery() const { return m_filterQuery; }
    /// The one category shown; nothing (the default) shows every category.
    const std::optional<Category>& categoryFilter() const { return m_categoryFilter; }
    /// True while a flatten or undo run is under way.
    bool running() const { return m_runKind != RunKind::none; }
    /// Which run is under way.
    RunKind runKind() const { return m_runKind; }
    /// True when the main button's "Cancel" does something: while a flatten or an undo goes.
    bool cancelAvailable() const { return m_runKind != RunKind::none; }
    /// True while a drag is over the window.
    bool dragHovering() const { return m_dragHovering; }
    /// True once the user asked the current flatten to stop (reset when the next flatten starts).
    bool cancelRequested() const { return m_cancelRequested; }
    /// Items handled so far in the current or last run.
    std::int64_t progressCurrent() const { return m_progressCurrent; }
    /// Items of the current or last run; 0 until the run reports its size.
    std::int64_t progressTotal() const { return m_progressTotal; }
    /// Items a second over the current run so far; nothing until the pace can be told (a couple
    /// of seconds in, and an item done).
    std::optional<double> itemsPerSecond() const;
    /// Seconds the current run still needs at its pace so far; nothing until the pace can be told.
    std::optional<std::int64_t> secondsLeft() const;
    /// The status bar's text (default "Ready").
    const QString& statusText() const { return m_statusText; }
    /// The record of the newest run undo could act on, the target of "Undo Last"; nothing
    /// disables it.
    const std::optional<std::filesystem::path>& lastUndoLogPath() const { return m_lastUndoLogPath; }
    /// The output log's lines, oldest first.
    const LogLines& logs() const { return m_logs; }
    /// True while the history of runs is open.
    bool historyOpen() const { return m_historyOpen; }
    /// True until the history's newest listing has come in.
    bool historyLoading() const { return m_historyLoading; }
    /// The recorded runs as last listed, newest first.
    const std::vector<RunSummary>& runs() const { return m_runs; }

    // --- Derived values --------------------------------------------------------------------

    /// Indices into the file list of the files that pass the category and name filters, in list
    /// order; kept up to date, recomputed only when the files or a filter change.
    const std::vector<std::uint32_t>& visibleFiles() const { return m_visible; }
    /// The item at `position` (0 ≤ position < visibleFiles().size()) of the visible files.
    FileItem visibleFile(int position) const
    {
        return fileAt(static_cast<int>(m_visible[static_cast<std::size_t>(position)]));
    }
    /// Whether the item at `position` of the visible files is ticked (cheaper than visibleFile).
    bool visibleSelected(int position) const { return m_selected[m_visible[static_cast<std::size_t>(position)]] != 0; }
    /// Number of visible files that are ticked; hidden ticked files are not counted.
    int selectedCount() const { return m_selectedCount; }
    /// True when the main action may start: a source, no run, no scan, and a ticked visible file.
    bool canStartFlatten() const
    {
        return m_sourcePath && !running() && !m_scanning && !m_checking && m_selectedCount > 0;
    }
    /// True while the question before a run is being prepared (a dry run of the plan).
    bool checking() const { return m_checking; }
    /// True when the last run stopped before its end or had errors: its progress is not shown as
    /// complete.
    bool lastRunIncomplete() const { return m_lastRunIncomplete; }
    /// True while the output log shows only its errors and warnings.
    bool logProblemsOnly() const { return m_logProblemsOnly; }
    /// True when "Undo Last" may start: an undo target and no run.
    bool canUndo() const { return m_lastUndoLogPath && !running(); }
    /// True when a destination is set and is not the same text as the source.
    bool diffDest() const { return m_destPath && (!m_sourcePath || *m_destPath != *m_sourcePath); }

    // --- Operations ------------------------------------------------------------------------

    /// Start-up: takes `initialSource` as the source, looks up the recorded runs in the
    /// background (offering once to undo or keep a run that stopped in a crash, when it is the
    /// newest), and scans the source right after the first frame.
    void initState(const std::optional<QString>& initialSource);
    /// Looks up the newest run undo could act on in the background and, if there is one, makes its
    /// record the undo target.
    void checkExistingUndoLog();
    /// Empties the file list and lists `folder` in the background; only the newest scan publishes
    /// its list, ends the busy state and emits scanFinished().
    void scanFolder(const QString& folder);
    /// Flips the tick of the file at `position` of the visible files.
    void toggleFile(int position);
    /// Lists the source folder again (F5), so the list shows it as it is now; nothing while a run
    /// is going or without a source.
    void refresh();
    /// Ticks every visible file; hidden files keep their ticks.
    void selectAllVisible();
    /// Unticks every visible file; hidden files keep their ticks.
    void selectNoneVisible();
    /// Shows only `category`, or every category when nothing.
    void setCategoryFilter(std::optional<Category> category);
    /// Sets the name filter to `text` exactly as typed; the view calls it on every edit.
    void setFilterQuery(const QString& text);
    /// Empties the filter box and the name filter.
    void clearFilter();
    /// Removes every line from the output log.
    void clearLog();
    /// Shows only the errors and warnings of the output log, or every line again.
    void setLogProblemsOnly(bool on);
    /// Sets the mode (move or copy).
    void setMode(FlattenMode mode);
    /// Sets the conflict strategy.
    void setConflictStrategy(ConflictStrategy strategy);
    /// Sets the delete-source option.
    void setDeleteSourceAfter(bool on);
    /// Sets the organise-by-category option.
    void setOrganizeByCategory(bool on);
    /// Sets the dry-run option.
    void setDryRun(bool on);
    void setSkipIdentical(bool on);
    void setKeepFolderNames(bool on);

    /// Opens the folder picker for the source; a chosen folder becomes the source and is scanned.
    void pickSource();
    /// Opens the folder picker for the destination; a chosen folder becomes the destination,
    /// unchecked.
    void pickDest();
    /// Takes the first of the dropped paths as the source if it is a folder (and scans it), else
    /// says "Please drop a folder, not a file."; always ends the drag hover.
    void handleDrop(const QStringList& paths);
    /// Records whether a drag is over the window.
    void setDragHovering(bool hovering);
    /// Forgets the source and its file list; a scan still under way will not publish.
    void clearSource();
    /// Forgets the different destination (files then stay in the source folder).
    void clearDest();

    /// The main action: checks source, selection and destination, asks for confirmation, runs the
    /// flatten in the background and reports it. The run is the one confirmed: source,
    /// destination, options and ticked files as they stood when the question was put, whatever
    /// changes before the answer; a confirmed source gone by then is refused. Does nothing while
    /// a run is under way.
    void startFlatten();
    /// Asks the running flatten or undo to stop before its next file (an undo keeps what it did
    /// not reach in its log); does nothing unless a run goes.
    void requestCancel();
    /// "Undo Last": confirms, undoes the newest undo log in the background and reports it. Does
    /// nothing while a run is under way. An undo can be stopped between files like a flatten.
    void startUndo();
    /// Opens the history of runs and lists the runs in the background.
    void openHistory();
    /// Closes the history of runs.
    void closeHistory();
    /// Lists the recorded runs afresh in the background, and the undo target with them.
    void refreshHistory();
    /// Undoes the recorded run of `logPath` as "Undo Last" does, after a question that names the
    /// run and warns of newer runs in its folders; closes the history when the undo begins.
    void undoRun(const std::filesystem::path& logPath);
    /// Sets the recorded run of `logPath` aside after a question that says its files stay where
    /// they are (and, for a run with entries left, which and why); its log goes to the trash.
    void forgetRun(const std::filesystem::path& logPath);
    /// Shows the destination of the recorded run of `logPath` in the file manager.
    void showRunFolder(const std::filesystem::path& logPath);
    /// The window is asked to close: at once when no run goes; during a run, after the question
    /// "Stop the run and close?", once the run has stopped (a flatten at its next file, its record
    /// kept; an undo when it ends). Calls `closeNow` once at most.
    void requestClose(std::function<void()> closeNow);

    /// Appends one line to the output log and scrolls the log to its end after the next frame.
    void addLog(const LogEntry& entry);

    /// The window is closing: results still to come are dropped and no dialog is shown any more.
    void dispose();
    /// True once dispose() has run.
    bool disposed() const { return m_disposed; }

Q_SIGNALS:
    /// The state has changed; the view redraws from it. Exactly one per state change.
    void changed();
    /// visibleFiles() was recomputed: a new or emptied list, or another filter (ticks never).
    void visibleFilesChanged();
    /// logs() was emptied.
    void logCleared();
    /// `count` lines were added at the end of logs(), the first of them at index `first`.
    void logLinesAppended(int first, int count);
    /// The newest scan has published its list; a superseded or abandoned scan never emits it.
    void scanFinished();
    /// The history's runs were listed afresh.
    void runsListed();
    /// A confirmed run of `kind` has begun.
    void runStarted(quillmere::ui::RunKind kind);
    /// The run of `kind` has ended and its closing message has been dismissed.
    void runFinished(quillmere::ui::RunKind kind);

private:
    struct RunsLookup {
        std::vector<RunSummary> runs;
        std::optional<RunSummary> undoTarget;
    };
    struct RunOutcome;
    struct FlattenPlan;

    void startScan(const QString& folder);
    void publishScan(std::shared_ptr<const FileStore> store);
    void abandonScan();
    void setFiles(std::shared_ptr<const FileStore> store);
    void refreshVisible();
    void recountSelected();
    void emptyLog();
    void appendLogs(const LogLines& entries);
    void requestLogScroll();
    void alertUnlessGone(const QString& title, const QString& message, std::function<void()> closed);
    bool refusedFolder(const QString& folder, bool asSource);

    FlattenPlan planFlatten(bool sameFolder) const;
    void beginFlatten(FlattenPlan plan);
    /// What the end of a flatten needs to know of it.
    struct RunShape {
        bool dryRun = false;
        bool sameFolder = true;
        bool moving = true;
        QString destination; ///< where the files went (the source when the same)
    };
    void confirmFlatten(FlattenPlan plan, const std::optional<FlattenResult>& preview, std::int64_t resized);
    void finishFlatten(RunOutcome outcome, const RunShape& shape);
    void reportFlattenEnd(const QString& message, const FlattenResult& result, const RunShape& shape);
    void lookUpRuns(bool offerCrashed);
    void takeRuns(RunsLookup lookup, bool offerCrashed);
    void offerCrashedRun(const RunSummary& run);
    /// Makes `change` to the records on a worker, says why when it fails, and lists the runs anew.
    void changeRecord(std::function<void(const FlattenEngine&)> change);
    void confirmForget(const RunSummary& run, const std::vector<EntryLeft>& left, const QString& failure);
    const RunSummary* findRun(const std::filesystem::path& logPath) const;
    void continueUndo(const std::optional<RunSummary>& run);
    void beginUndo(std::filesystem::path logPath);
    void finishUndo(RunOutcome outcome);
    std::shared_ptr<RunMonitor> beginRun(RunKind kind, const QString& status);
    void endRun();
    void failRun(RunKind kind, const std::string& failure);
    void reportRunEnd(const QString& message, RunKind kind);
    bool takeProgress();

    HomePageHost& m_host;
    std::shared_ptr<const FlattenEngine> m_engine;

    std::optional<QString> m_sourcePath;
    std::optional<QString> m_destPath;
    LastFolders m_lastFolders;
    FlattenMode m_mode = FlattenMode::move;
    ConflictStrategy m_conflictStrategy = ConflictStrategy::autoRename;
    bool m_deleteSourceAfter = false;
    bool m_organizeByCategory = false;
    bool m_dryRun = false;
    bool m_skipIdentical = false;
    bool m_keepFolderNames = false;
    std::shared_ptr<const FileStore> m_store;
    std::vector<std::uint8_t> m_selected;
    bool m_scanning = false;
    QString m_filterQuery;
    std::optional<Category> m_categoryFilter;
    RunKind m_runKind = RunKind::none;
    bool m_dragHovering = false;
    bool m_cancelRequested = false;
    std::int64_t m_progressCurrent = 0;
    std::int64_t m_progressTotal = 0;
    QString m_statusText; ///< "Ready" until something happens
    std::optional<std::filesystem::path> m_lastUndoLogPath;
    LogLines m_logs;
    bool m_checking = false;
    bool m_lastRunIncomplete = false;
    bool m_logProblemsOnly = false;
    bool m_historyOpen = false;
    bool m_historyLoading = false;
    std::vector<RunSummary> m_runs;
    std::function<void()> m_closeWhenStopped; ///< set once the user chose to close during a run

    // Derived and bookkeeping.
    std::vector<std::uint32_t> m_visible;
    std::optional<FileFilter> m_visibleFilter; ///< the filter m_visible was made with; nothing after new files
    int m_selectedCount = 0;
    bool m_scrollPending = false;
    bool m_disposed = false;
    QPointer<QObject> m_scan;          ///< the newest scan, until it publishes or is abandoned
    QPointer<QObject> m_undoLookup;    ///< the newest look-up of the undo target, until it answers
    std::shared_ptr<RunMonitor> m_run; ///< the run under way, shared with its worker
    QTimer m_progressTimer;
    QElapsedTimer m_runClock; ///< since the current run began
    QThreadPool m_workers;
};

} // namespace quillmere::ui
