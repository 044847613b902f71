#include "controller/home_page_state.h"

#include "controller/path_text.h"

#include "quillmere/categories.h"
#include "quillmere/flatten_service.h"
#include "quillmere/folder_scan.h"
#include "quillmere/paths.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <mutex>

namespace quillmere::ui {

namespace detail {

/// Hands work from worker threads to the state on the GUI thread. Once detached (the state is
/// being destroyed) nothing more is posted; calls already queued die with the state's events.
struct ResultRelay {
    explicit ResultRelay(QObject* receiver) : target(receiver) {}

    void post(std::function<void()> call)
    {
        std::lock_guard lock(mutex);
        if (target)
            QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
    }

    void detach()
    {
        std::lock_guard lock(mutex);
        target = nullptr;
    }

    std::mutex mutex;
    QObject* target;
};

/// Shared between one run on its worker thread and the GUI thread.
struct RunChannel {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::optional<FlattenProgress> latest; ///< newest report not yet shown
    bool delivering = false;               ///< a delivery to the GUI thread is on its way
};

} // namespace detail

/// One flatten or undo action between its start and its end on the GUI thread. The worker fills
/// the outcome fields before posting the end; the GUI thread reads them only after that.
struct HomePageState::PendingRun {
    std::shared_ptr<detail::RunChannel> channel = std::make_shared<detail::RunChannel>();
    std::function<void()> done;
    RunKind kind = RunKind::flatten;
    bool dryRun = false;
    bool sameFolder = true;
    bool deleteSource = false;

    std::optional<FlattenResult> flattenResult;
    std::optional<UndoResult> undoResult;
    std::optional<std::filesystem::path> latestUndoLog;
    std::optional<std::string> failure;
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

/// Worker threads for scans, runs and look-ups: enough that a scan never waits for a run.
QThreadPool& workerPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(6, QThread::idealThreadCount()));
        return true;
    }();
    (void)sized;
    return pool;
}

std::shared_ptr<const FileStore> emptyStore()
{
    static const auto store = std::make_shared<const FileStore>();
    return store;
}

QString number(std::int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

/// Called on the worker thread for each report: keeps the newest and makes sure one delivery
/// is on its way to the GUI thread.
void reportProgress(const std::shared_ptr<detail::RunChannel>& channel, const std::shared_ptr<detail::ResultRelay>& relay,
                    const std::function<void()>& deliver, const FlattenProgress& progress)
{
    bool post = false;
    {
        std::lock_guard lock(channel->mutex);
        channel->latest = progress;
        post = !channel->delivering;
        channel->delivering = true;
    }
    if (post)
        relay->post(deliver);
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

HomePageState::HomePageState(HomePageHost& host, QObject* parent) : HomePageState(host, nullptr, parent) {}

HomePageState::HomePageState(HomePageHost& host, std::shared_ptr<const FlattenEngine> engine, QObject* parent)
    : QObject(parent), m_host(host), m_engine(engine ? std::move(engine) : std::make_shared<const FlattenEngine>()), m_relay(std::make_shared<detail::ResultRelay>(this)), m_store(emptyStore())
{
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_channel && takeProgress())
            Q_EMIT changed();
    });
}

HomePageState::~HomePageState()
{
    m_relay->detach();
    if (m_channel)
        m_channel->cancel = true;
}

// --- Files, filters, log ------------------------------------------------------------------

FileItem HomePageState::fileAt(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const ScannedFile& record = m_store->file(i);
    FileItem item;
    item.file = m_store->pathOf(i);
    item.name = m_store->nameText(i);
    item.relativeDir = m_store->relativeDirText(i);
    item.size = record.size;
    const std::string_view category = categoryName(record.category);
    item.category = QString::fromLatin1(category.data(), static_cast<qsizetype>(category.size()));
    item.selected = m_selected[i] != 0;
    return item;
}

void HomePageState::setFiles(std::shared_ptr<const FileStore> store)
{
    m_store = store ? std::move(store) : emptyStore();
    m_selected.assign(m_store->size(), 1);
    m_selected.shrink_to_fit();
    m_visible.clear();
    m_visible.shrink_to_fit();
    m_visibleFilter = FileFilter{FileFilter::noCategory, {}};
    refreshVisible();
}

void HomePageState::refreshVisible()
{
    const QByteArray query = m_filterQuery.toUtf8();
    FileFilter next{categoryFilterIndex(m_categoryFilter),
                    toLowerUtf8(std::string_view(query.constData(), static_cast<std::size_t>(query.size())))};
    const FileFilter& last = m_visibleFilter;
    // A filter that can only let fewer files through looks at the files visible now, when they
    // are few; over most of the list one search through all names at once is quicker.
    const bool narrowing = m_visible.size() <= m_store->size() / 8 && last.category != FileFilter::noCategory &&
                           (last.category == FileFilter::allCategories || last.category == next.category) &&
                           next.query.find(last.query) != std::string::npos;
    if (narrowing) {
        if (next != last)
            m_visible = m_store->narrow(next, m_visible);
    } else {
        m_visible = m_store->filter(next);
    }
    m_visibleFilter = std::move(next);
    ++m_visibleRevision;
    recountSelected();
}

void HomePageState::recountSelected()
{
    std::size_t count = 0;
    for (const std::uint32_t i : m_visible)
        count += m_selected[i];
    m_selectedCount = static_cast<int>(count);
}

void HomePageState::toggleFile(int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_visible.size())
        return;
    std::uint8_t& tick = m_selected[m_visible[static_cast<std::size_t>(position)]];
    tick = tick ? 0 : 1;
    m_selectedCount += tick ? 1 : -1;
    Q_EMIT changed();
}

void HomePageState::selectAllVisible()
{
    for (const std::uint32_t i : m_visible)
        m_selected[i] = 1;
    m_selectedCount = static_cast<int>(m_visible.size());
    Q_EMIT changed();
}

void HomePageState::selectNoneVisible()
{
    for (const std::uint32_t i : m_visible)
        m_selected[i] = 0;
    m_selectedCount = 0;
    Q_EMIT changed();
}

void HomePageState::setCategoryFilter(const QString& label)
{
    m_categoryFilter = label;
    refreshVisible();
    Q_EMIT changed();
}

void HomePageState::setFilterQuery(const QString& text)
{
    m_filterQuery = text;
    refreshVisible();
    Q_EMIT changed();
}

void HomePageState::clearFilter()
{
    m_filterQuery.clear();
    refreshVisible();
    Q_EMIT changed();
}

void HomePageState::clearLog()
{
    m_logs.clear();
    ++m_logsRevision;
    Q_EMIT changed();
}

void HomePageState::addLog(const LogEntry& entry)
{
    appendLogs({entry});
    Q_EMIT changed();
}

void HomePageState::appendLogs(const std::vector<LogEntry>& entries)
{
    if (entries.empty())
        return;
    m_logs.insert(m_logs.end(), entries.begin(), entries.end());
    ++m_logsRevision;
    requestLogScroll();
}

void HomePageState::requestLogScroll()
{
    // Every appended line asks for the same scroll after the same frame: one request covers them.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QPointer<HomePageState> self(this);
    m_host.afterNextFrame([self] {
        if (!self)
            return;
        self->m_scrollPending = false;
        if (!self->m_disposed)
            self->m_host.scrollLogToEnd(logScrollDurationMs);
    });
}

void HomePageState::setMode(FlattenMode mode)
{
    m_mode = mode;
    Q_EMIT changed();
}

void HomePageState::setConflictStrategy(ConflictStrategy strategy)
{
    m_conflictStrategy = strategy;
    Q_EMIT changed();
}

void HomePageState::setDeleteSourceAfter(bool on)
{
    m_deleteSourceAfter = on;
    Q_EMIT changed();
}

void HomePageState::setOrganizeByCategory(bool on)
{
    m_organizeByCategory = on;
    Q_EMIT changed();
}

void HomePageState::setDryRun(bool on)
{
    m_dryRun = on;
    Q_EMIT changed();
}

void HomePageState::alertUnlessGone(const QString& message, std::function<void()> closed)
{
    if (m_disposed) {
        if (closed)
            closed();
        return;
    }
    m_host.alert(message, std::move(closed));
}

void HomePageState::dispose()
{
    m_disposed = true;
}

// --- Scans --------------------------------------------------------------------------------

void HomePageState::scanFolder(const QString& folder, std::function<void()> done)
{
    startScan(folder, std::move(done));
    Q_EMIT changed();
}

void HomePageState::startScan(const QString& folder, std::function<void()> done)
{
    const std::uint64_t generation = ++m_scanGeneration;
    m_scanning = true;
    setFiles(nullptr);
    workerPool().start([this, relay = m_relay, engine = m_engine, generation, path = toFsPath(folder), done = std::move(done)]() mutable {
        std::shared_ptr<const FileStore> store;
        try {
            store = std::make_shared<const FileStore>(engine->scanFolder(path));
        } catch (...) {
            store = emptyStore();
        }
        relay->post([this, generation, store = std::move(store), done = std::move(done)]() mutable {
            publishScan(generation, std::move(store), std::move(done));
        });
    });
}

void HomePageState::publishScan(std::uint64_t generation, std::shared_ptr<const FileStore> store, std::function<void()> done)
{
    if (generation == m_scanGeneration && m_scanning && !m_disposed) {
        m_scanning = false;
        setFiles(std::move(store));
        Q_EMIT changed();
    }
    if (done)
        done();
}

void HomePageState::abandonScans()
{
    ++m_scanGeneration;
    m_scanning = false;
}

// --- Folder selection ---------------------------------------------------------------------

void HomePageState::initState(const std::optional<QString>& initialSource)
{
    m_sourcePath = initialSource;
    checkExistingUndoLog();
    if (m_sourcePath) {
        QPointer<HomePageState> self(this);
        m_host.afterNextFrame([self] {
            if (self && !self->m_disposed && self->m_sourcePath)
                self->scanFolder(*self->m_sourcePath);
        });
    }
    Q_EMIT changed();
}

void HomePageState::checkExistingUndoLog()
{
    const std::uint64_t version = m_undoTargetVersion;
    workerPool().start([this, relay = m_relay, engine = m_engine, version] {
        auto latest = engine->getLatestUndoLog();
        relay->post([this, version, latest = std::move(latest)] {
            // A run that has set the undo target since knows better than this older look-up.
            if (m_disposed || !latest || version != m_undoTargetVersion)
                return;
            m_lastUndoLogPath = latest;
            Q_EMIT changed();
        });
    });
}

void HomePageState::pickSource(std::function<void()> done)
{
    QPointer<HomePageState> self(this);
    m_host.pickFolder(QStringLiteral("Select source folder to flatten"),
                      [self, done = std::move(done)](std::optional<QString> chosen) mutable {
                          if (!self || self->m_disposed || !chosen) {
                              if (done)
                                  done();
                              return;
                          }
                          self->m_sourcePath = *chosen;
                          self->startScan(*chosen, std::move(done));
                          Q_EMIT self->changed();
                      });
}

void HomePageState::pickDest(std::function<void()> done)
{
    QPointer<HomePageState> self(this);
    m_host.pickFolder(QStringLiteral("Select destination folder"),
                      [self, done = std::move(done)](std::optional<QString> chosen) {
                          if (self && !self->m_disposed && chosen) {
                              self->m_destPath = *chosen;
                              Q_EMIT self->changed();
                          }
                          if (done)
                              done();
                      });
}

void HomePageState::handleDrop(const QStringList& paths)
{
    m_dragHovering = false;
    if (!paths.isEmpty() && isExistingFolder(paths.first())) {
        m_sourcePath = paths.first();
        startScan(paths.first(), {});
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    if (!paths.isEmpty())
        alertUnlessGone(QStringLiteral("Please drop a folder, not a file."), {});
}

void HomePageState::setDragHovering(bool hovering)
{
    m_dragHovering = hovering;
    Q_EMIT changed();
}

void HomePageState::clearSource()
{
    m_sourcePath.reset();
    abandonScans();
    setFiles(nullptr);
    Q_EMIT changed();
}

void HomePageState::clearDest()
{
    m_destPath.reset();
    Q_EMIT changed();
}

// --- Runs ---------------------------------------------------------------------------------

void HomePageState::progressArrived(const std::shared_ptr<detail::RunChannel>& channel)
{
    if (channel != m_channel || m_progressTimer.isActive())
        return;
    const qint64 since = m_sinceProgressRedraw.isValid() ? m_sinceProgressRedraw.elapsed() : progressFrameMs;
    if (since >= progressFrameMs) {
        if (takeProgress())
            Q_EMIT changed();
    } else {
        m_progressTimer.start(static_cast<int>(progressFrameMs - since));
    }
}

bool HomePageState::takeProgress()
{
    std::optional<FlattenProgress> progress;
    {
        std::lock_guard lock(m_channel->mutex);
        progress.swap(m_channel->latest);
        m_channel->delivering = false;
    }
    if (!progress)
        return false;
    m_progressCurrent = progress->current();
    m_progressTotal = progress->total();
    if (!progress->currentFile().empty())
        m_statusText = QString::fromStdString(progress->currentFile());
    m_sinceProgressRedraw.restart();
    return true;
}

void HomePageState::startFlatten(std::function<void()> done)
{
    auto refuse = [this, &done](const QString& message) {
        alertUnlessGone(message, {});
        if (done)
            done();
    };
    if (running()) {
        if (done)
            done();
        return;
    }
    if (!m_sourcePath || !isExistingFolder(*m_sourcePath))
        return refuse(noSourceText);
    if (m_selectedCount == 0)
        return refuse(QStringLiteral("Select at least one file to flatten."));
    const bool sameFolder = !m_destPath || *m_destPath == *m_sourcePath;
    if (!sameFolder) {
        bool inside = false;
        try {
            inside = isWithin(canonicalPath(toFsPath(*m_destPath)), canonicalPath(toFsPath(*m_sourcePath)));
        } catch (const std::exception&) {
            inside = false; // the engine checks again and refuses with a log line
        }
        if (inside)
            return refuse(QStringLiteral("Destination folder cannot be inside the source folder."));
    }

    QString message;
    if (m_dryRun)
        message += QStringLiteral("[DRY RUN PREVIEW MODE]\n");
    QString target = sameFolder ? QStringLiteral("the same folder") : *m_destPath;
    if (m_organizeByCategory)
        target += QStringLiteral(" (organized by category)");
    message += QString::number(m_selectedCount) + QStringLiteral(" file(s) will be ") +
               (m_mode == FlattenMode::move ? QStringLiteral("moved") : QStringLiteral("copied")) +
               QStringLiteral(" into: ") + target + QStringLiteral("\n");
    if (!sameFolder && m_deleteSourceAfter)
        message += QStringLiteral("\nThe source folder will be deleted afterward.");

    QPointer<HomePageState> self(this);
    m_host.confirm(message, [self, plan = planFlatten(sameFolder), done = std::move(done)](bool accepted) mutable {
        if (!self || self->m_disposed || !accepted || self->running()) {
            if (done)
                done();
            return;
        }
        // The confirmed folder or none: never another one chosen meanwhile.
        if (!isExistingFolder(plan.source)) {
            self->alertUnlessGone(noSourceText, {});
            if (done)
                done();
            return;
        }
        self->beginFlatten(std::move(plan), std::move(done));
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
        if (m_selected[i])
            plan.chosen.push_back(i);
    }

    FlattenOptions& options = plan.options;
    options.sourcePath = toFsPath(*m_sourcePath);
    if (!sameFolder && m_destPath)
        options.destPath = toFsPath(*m_destPath);
    options.mode = m_mode;
    options.conflictStrategy = m_conflictStrategy;
    options.deleteSource = sameFolder ? false : m_deleteSourceAfter;
    options.organizeByCategory = m_organizeByCategory;
    options.dryRun = m_dryRun;
    return plan;
}

void HomePageState::beginFlatten(FlattenPlan plan, std::function<void()> done)
{
    auto run = std::make_shared<PendingRun>();
    run->done = std::move(done);
    run->kind = RunKind::flatten;
    run->dryRun = plan.options.dryRun;
    run->sameFolder = plan.sameFolder;
    run->deleteSource = plan.options.deleteSource;

    m_channel = run->channel;
    m_runKind = RunKind::flatten;
    m_cancelRequested = false;
    m_progressCurrent = 0;
    m_progressTotal = 0;
    m_statusText = processingText;
    m_logs.clear();
    ++m_logsRevision;
    Q_EMIT changed();

    workerPool().start([this, relay = m_relay, engine = m_engine, run, plan = std::move(plan)]() mutable {
        const auto channel = run->channel;
        const std::function<void()> deliver = [this, channel] { progressArrived(channel); };
        try {
            plan.options.selectedPaths.reserve(plan.chosen.size());
            for (const std::uint32_t i : plan.chosen)
                plan.options.selectedPaths.push_back(plan.store->pathOf(i));
            plan.chosen = {};
            plan.store.reset();
            run->flattenResult.emplace(engine->flatten(
                plan.options, [&](const FlattenProgress& progress) { reportProgress(channel, relay, deliver, progress); },
                [&channel] { return channel->cancel.load(); }));
        } catch (...) {
            run->failure = describe(std::current_exception());
        }
        relay->post([this, run] { finishFlatten(run); });
    });
}

void HomePageState::requestCancel()
{
    if (m_runKind != RunKind::flatten)
        return;
    m_cancelRequested = true;
    if (m_channel)
        m_channel->cancel = true;
    Q_EMIT changed();
}

void HomePageState::finishFlatten(std::shared_ptr<PendingRun> run)
{
    m_progressTimer.stop();
    if (run->channel == m_channel)
        takeProgress();
    m_channel.reset();
    if (run->failure)
        return failRun(std::move(run));

    const FlattenResult& result = *run->flattenResult;
    appendLogs(result.logs());
    m_runKind = RunKind::none;
    m_statusText = run->dryRun ? QStringLiteral("Dry Run Preview: ") + number(result.processed()) + QStringLiteral(" file(s) simulated")
                               : number(result.processed()) + QStringLiteral(" file(s) processed, ") + number(result.skipped()) +
                                     QStringLiteral(" skipped, ") + number(result.errors()) + QStringLiteral(" error(s)");
    if (result.undoLogPath()) {
        m_lastUndoLogPath = result.undoLogPath();
        ++m_undoTargetVersion;
    }
    if (!run->dryRun) {
        // A run asked to delete its source and had no errors: forget the source, but only when
        // the folder is really gone (a cancelled run keeps it).
        const bool deletionAsked = !run->sameFolder && run->deleteSource && result.errors() == 0;
        if (deletionAsked && m_sourcePath && !isExistingFolder(*m_sourcePath)) {
            m_sourcePath.reset();
            m_destPath.reset();
            abandonScans();
            setFiles(nullptr);
        } else if (m_sourcePath && !m_disposed) {
            startScan(*m_sourcePath, {});
        }
    }
    Q_EMIT changed();

    const QString summary =
        run->dryRun ? QStringLiteral("Dry Run Simulation Complete\n\n") + number(result.processed()) +
                          QStringLiteral(" file(s) simulated. No files were modified.")
                    : QStringLiteral("Operation Finished\n\n") + number(result.processed()) + QStringLiteral(" file(s) processed.") +
                          (result.skipped() > 0 ? QStringLiteral(" (") + number(result.skipped()) + QStringLiteral(" duplicates skipped)")
                                                : QString());
    alertUnlessGone(summary, std::move(run->done));
}

void HomePageState::failRun(std::shared_ptr<PendingRun> run)
{
    const QString reason = QString::fromStdString(*run->failure);
    const bool undo = run->kind == RunKind::undo;
    m_runKind = RunKind::none;
    m_statusText = (undo ? QStringLiteral("Undo failed: ") : QStringLiteral("Flatten failed: ")) + reason;
    appendLogs({LogEntry(run->failure->c_str(), LogType::error)});
    // An undo may have restored some entries before it failed: show the folder as it now is.
    if (undo && m_sourcePath && !m_disposed)
        startScan(*m_sourcePath, {});
    Q_EMIT changed();
    alertUnlessGone((undo ? QStringLiteral("Undo Failed\n\n") : QStringLiteral("Flatten Failed\n\n")) + reason,
                    std::move(run->done));
}

void HomePageState::startUndo(std::function<void()> done)
{
    if (running()) {
        if (done)
            done();
        return;
    }
    if (m_lastUndoLogPath) {
        continueUndo(m_lastUndoLogPath, std::move(done));
        return;
    }
    // No target remembered: ask for the newest log, for this undo only.
    workerPool().start([this, relay = m_relay, engine = m_engine, done = std::move(done)] {
        auto latest = engine->getLatestUndoLog();
        relay->post([this, latest = std::move(latest), done] { continueUndo(latest, done); });
    });
}

void HomePageState::continueUndo(const std::optional<std::filesystem::path>& logPath, std::function<void()> done)
{
    if (m_disposed) {
        if (done)
            done();
        return;
    }
    if (!logPath || !isExistingFile(*logPath)) {
        alertUnlessGone(QStringLiteral("No undo log available."), {});
        if (done)
            done();
        return;
    }
    QPointer<HomePageState> self(this);
    m_host.confirm(QStringLiteral("Restore all files to their original locations?"),
                   [self, path = *logPath, done = std::move(done)](bool accepted) mutable {
                       if (self && !self->m_disposed && accepted && !self->running())
                           self->beginUndo(std::move(path), std::move(done));
                       else if (done)
                           done();
                   });
}

void HomePageState::beginUndo(std::filesystem::path logPath, std::function<void()> done)
{
    auto run = std::make_shared<PendingRun>();
    run->done = std::move(done);
    run->kind = RunKind::undo;

    m_channel = run->channel;
    m_runKind = RunKind::undo;
    m_progressCurrent = 0;
    m_progressTotal = 0;
    m_statusText = restoringText;
    m_logs.clear();
    ++m_logsRevision;
    Q_EMIT changed();

    workerPool().start([this, relay = m_relay, engine = m_engine, run, logPath = std::move(logPath)] {
        const auto channel = run->channel;
        const std::function<void()> deliver = [this, channel] { progressArrived(channel); };
        try {
            run->undoResult.emplace(engine->undo(
                [&](const FlattenProgress& progress) { reportProgress(channel, relay, deliver, progress); }, logPath));
            run->latestUndoLog = engine->getLatestUndoLog();
        } catch (...) {
            run->failure = describe(std::current_exception());
        }
        relay->post([this, run] { finishUndo(run); });
    });
}

void HomePageState::finishUndo(std::shared_ptr<PendingRun> run)
{
    m_progressTimer.stop();
    if (run->channel == m_channel)
        takeProgress();
    m_channel.reset();
    if (run->failure)
        return failRun(std::move(run));

    const UndoResult& result = *run->undoResult;
    appendLogs(result.logs());
    m_runKind = RunKind::none;
    m_statusText = number(result.restored()) + QStringLiteral(" file(s) restored, ") + number(result.errors()) + QStringLiteral(" error(s)");
    m_lastUndoLogPath = run->latestUndoLog;
    ++m_undoTargetVersion;
    if (m_sourcePath && !m_disposed)
        startScan(*m_sourcePath, {});
    Q_EMIT changed();
    alertUnlessGone(QStringLiteral("Undo complete \u2014 ") + number(result.restored()) + QStringLiteral(" file(s) restored."),
                    std::move(run->done));
}

} // namespace quillmere::ui
