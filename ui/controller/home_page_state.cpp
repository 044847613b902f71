/*
 * Holds the home screen's state for the view and runs its folder listings away from the GUI
 * thread. A chosen or dropped folder is refused or stored as the source, then listed by a worker,
 * whose store comes back through publishScan and setFiles. Three structures must stay in step: the
 * store, one tick byte per stored file, and a vector of store indices that pass the filters.
 * Private helpers leave the changed() signal to their callers, so an operation made of several
 * steps still emits it once. Callbacks handed to the host check that the object still exists
 * before touching it.
 */
#include "controller/home_page_state.h"

#include "controller/background_task.h"
#include "controller/path_text.h"
#include "controller/run_monitor.h"
#include "controller/run_text.h"
#include "controller/search_text.h"

#include "quillmere/folder_safety.h"

#include <QDir>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace quillmere::ui {

namespace {

std::shared_ptr<const FileStore> emptyStore()
{
    // One shared instance serves every empty state. The GUI thread and a failing worker may both
    // ask for it, which is fine because C++ initialises a local static once even under concurrent
    // calls.
    static const auto store = std::make_shared<const FileStore>();
    return store;
}

/// A scan's work on its worker thread: the listing in compact form, empty if anything failed.
std::shared_ptr<const FileStore> listFolder(const FlattenEngine& engine, const std::filesystem::path& folder)
{
    try {
        return std::make_shared<const FileStore>(engine.scanFolder(folder));
    } catch (...) {
        // A failed listing still yields a store, so it is published like any other and the busy
        // state ends. On screen it looks the same as an empty folder.
        return emptyStore();
    }
}

} // namespace

HomePageState::HomePageState(HomePageHost& host, QObject* parent) : HomePageState(host, nullptr, parent)
{
}

HomePageState::HomePageState(HomePageHost& host, std::shared_ptr<const FlattenEngine> engine, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_engine(engine ? std::move(engine) : std::make_shared<const FlattenEngine>())
    , m_store(emptyStore())
    , m_statusText(tr("Ready"))
{
    // Threads of its own: an abandoned scan keeps one until its listing ends, and a new scan or a
    // run must still find one free.
    m_workers.setMaxThreadCount(std::max(6, QThread::idealThreadCount()));
    // During a run the worker reports far more often than a screen can show: the newest report
    // is taken once a frame.
    m_progressTimer.setInterval(progressFrameMs);
    m_progressTimer.setTimerType(Qt::PreciseTimer);
    // A tick with no new report emits nothing, so an idle frame costs no redraw. At 16 ms this is
    // at most about 62 redraws a second.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (takeProgress()) {
            Q_EMIT changed();
        }
    });
}

HomePageState::~HomePageState()
{
    // The request has to go out here, before the members are destroyed: the thread pool's
    // destructor waits for its work, and would otherwise sit through the whole run.
    if (m_run) {
        m_run->requestStop();
    }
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
    // Ticks are found by store index, not by position in the visible list, so hidden files keep
    // theirs while filters change.
    item.selected = m_selected[i] != 0;
    return item;
}

// Replaces the list as a whole: a null store means an empty list, and every file of a new one
// starts ticked. It emits visibleFilesChanged() through refreshVisible, but not changed().
void HomePageState::setFiles(std::shared_ptr<const FileStore> store)
{
    m_store = store ? std::move(store) : emptyStore();
    m_selected.assign(m_store->size(), 1);
    m_selected.shrink_to_fit();
    m_visible.clear();
    m_visible.shrink_to_fit();
    // The visible indices belonged to the old store. Forgetting their filter forces a full search;
    // otherwise an unchanged filter would count as narrowing and leave the new list empty.
    m_visibleFilter.reset();
    refreshVisible();
}

void HomePageState::refreshVisible()
{
    const QByteArray query = m_filterQuery.toUtf8();
    FileFilter next{m_categoryFilter,
                    searchText(std::string_view(query.constData(), static_cast<std::size_t>(query.size())))};
    const std::optional<FileFilter>& last = m_visibleFilter;
    // A filter that can only let fewer files through looks at the files visible now, when they
    // are few; over most of the list one search through all names at once is quicker.
    const bool narrowing = last && m_visible.size() <= m_store->size() / 8 &&
                           (!last->category || last->category == next.category) &&
                           next.query.find(last->query) != std::string::npos;
    if (narrowing) {
        // With an equal filter over the same store, the visible list is already right and is kept
        // as it is.
        if (next != *last) {
            m_visible = m_store->narrow(next, m_visible);
        }
    } else {
        m_visible = m_store->filter(next);
    }
    // Comes last because `last` refers to this member: assigning it earlier would make the
    // comparisons above see the new filter.
    m_visibleFilter = std::move(next);
    recountSelected();
    Q_EMIT visibleFilesChanged();
}

void HomePageState::recountSelected()
{
    std::size_t count = 0;
    for (const std::uint32_t i : m_visible) {
        // Tick bytes are only ever 0 or 1, so their sum is the count: visible files with ticks 1,
        // 0, 1 give 2.
        count += m_selected[i];
    }
    m_selectedCount = static_cast<int>(count);
}

void HomePageState::toggleFile(int position)
{
    // A position outside the visible list is ignored, such as one from a row that a newer filter
    // has removed.
    if (position < 0 || static_cast<std::size_t>(position) >= m_visible.size()) {
        return;
    }
    std::uint8_t& tick = m_selected[m_visible[static_cast<std::size_t>(position)]];
    tick = tick ? 0 : 1;
    // Adjusts the count by one instead of recounting, which holds because the file toggled is a
    // visible one.
    m_selectedCount += tick ? 1 : -1;
    Q_EMIT changed();
}

void HomePageState::selectAllVisible()
{
    for (const std::uint32_t i : m_visible) {
        m_selected[i] = 1;
    }
    m_selectedCount = static_cast<int>(m_visible.size());
    Q_EMIT changed();
}

void HomePageState::selectNoneVisible()
{
    for (const std::uint32_t i : m_visible) {
        m_selected[i] = 0;
    }
    m_selectedCount = 0;
    Q_EMIT changed();
}

void HomePageState::setCategoryFilter(std::optional<Category> category)
{
    m_categoryFilter = category;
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
    // Only the name filter is emptied; a chosen category stays in force.
    m_filterQuery.clear();
    refreshVisible();
    Q_EMIT changed();
}

void HomePageState::clearLog()
{
    emptyLog();
    Q_EMIT changed();
}

QStringList HomePageState::unreadableFolders() const
{
    constexpr int shown = 3;
    QStringList lines;
    if (!m_store) {
        return lines;
    }
    const auto& folders = m_store->listing().unreadableFolders();
    for (const auto& folder : folders) {
        // Tested before a line is added, so the closing line appears only when a fourth folder
        // exists: three folders give three lines, five give three lines and "2 more".
        if (lines.size() == shown) {
            lines << tr("…and %n more folder(s) that could not be read", nullptr,
                        static_cast<int>(folders.size()) - shown);
            break;
        }
        lines << tr("Could not read folder \"%1\": %2")
                     .arg(toPathText(folder.folder), QString::fromStdString(folder.reason));
    }
    return lines;
}

void HomePageState::refresh()
{
    // The new listing passes through setFiles, so files unticked before come back ticked, while
    // both filters still apply.
    if (m_sourcePath && !running()) {
        scanFolder(*m_sourcePath);
    }
}

void HomePageState::setLogProblemsOnly(bool on)
{
    if (m_logProblemsOnly == on) {
        return;
    }
    m_logProblemsOnly = on;
    Q_EMIT changed();
}

void HomePageState::emptyLog()
{
    m_logs.clear();
    Q_EMIT logCleared();
}

void HomePageState::addLog(const LogEntry& entry)
{
    LogLines line;
    line.add(entry);
    appendLogs(line);
    Q_EMIT changed();
}

void HomePageState::appendLogs(const LogLines& entries)
{
    if (entries.empty()) {
        return;
    }
    // Taken before appending, because it is the index of the first new line: 10 lines plus 3 new
    // ones are announced as first 10, count 3.
    const auto first = static_cast<int>(m_logs.size());
    m_logs.append(entries);
    Q_EMIT logLinesAppended(first, static_cast<int>(entries.size()));
    requestLogScroll();
}

void HomePageState::requestLogScroll()
{
    // Every appended line asks for the same scroll after the same frame: one request covers them.
    if (m_scrollPending) {
        return;
    }
    m_scrollPending = true;
    QPointer<HomePageState> self(this);
    m_host.afterNextFrame([self] {
        if (!self) {
            return;
        }
        // Cleared before the disposed check and the scroll, so that lines added from now on can
        // ask for a scroll of their own.
        self->m_scrollPending = false;
        if (!self->m_disposed) {
            self->m_host.scrollLogToEnd(logScrollDurationMs);
        }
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

void HomePageState::setSkipIdentical(bool on)
{
    m_skipIdentical = on;
    Q_EMIT changed();
}

void HomePageState::setKeepFolderNames(bool on)
{
    m_keepFolderNames = on;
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

void HomePageState::alertUnlessGone(const QString& title, const QString& message, std::function<void()> closed)
{
    if (m_disposed) {
        // The continuation still runs when no dialog may be shown, so a caller waiting for the
        // message to be closed is not left hanging.
        if (closed) {
            closed();
        }
        return;
    }
    m_host.alert(title, message, std::move(closed));
}

// A folder no run may use (the machine's own, the home folder, the records) is refused as it is
// chosen, in the engine's words, before anything is listed.
bool HomePageState::refusedFolder(const QString& folder, bool asSource)
{
    const auto refusal = folderRefusal(toFsPath(folder), asSource ? FolderRole::source : FolderRole::destination);
    if (!refusal) {
        return false;
    }
    alertUnlessGone(protectedFolderTitle(), QString::fromStdString(*refusal), {});
    return true;
}

void HomePageState::dispose()
{
    m_disposed = true;
}

// --- Scans --------------------------------------------------------------------------------

void HomePageState::scanFolder(const QString& folder)
{
    startScan(folder);
    Q_EMIT changed();
}

void HomePageState::startScan(const QString& folder)
{
    // The earlier scan is dropped first, so its result cannot fill the list being emptied here.
    dropTask(m_scan);
    m_scanning = true;
    setFiles(nullptr);
    // The worker's function captures the shared engine and a converted path, not this object, so
    // it can outlast the state. Only the second function, which takes the result, uses `this`.
    m_scan = runThen(
        m_workers, *this, [engine = m_engine, path = toFsPath(folder)] { return listFolder(*engine, path); },
        [this](std::shared_ptr<const FileStore> store) { publishScan(std::move(store)); });
}

void HomePageState::publishScan(std::shared_ptr<const FileStore> store)
{
    m_scan.clear();
    if (m_disposed) {
        return;
    }
    m_scanning = false;
    setFiles(std::move(store));
    // Goes out before scanFinished(), so listeners to that signal find the view already told of
    // the new list.
    Q_EMIT changed();
    Q_EMIT scanFinished();
}

void HomePageState::abandonScan()
{
    dropTask(m_scan);
    // A dropped scan never reaches publishScan, so the flag is cleared here; left set, it would
    // keep canStartFlatten() false.
    m_scanning = false;
}

// --- Folder selection ---------------------------------------------------------------------

void HomePageState::initState(const std::optional<QString>& initialSource)
{
    m_sourcePath = initialSource;
    lookUpRuns(/*offerCrashed=*/true);
    if (m_sourcePath) {
        if (const auto refusal = folderRefusal(toFsPath(*m_sourcePath), FolderRole::source)) {
            // Resetting the source also skips the scan below. The message waits for a frame so
            // that the window can appear before the dialog.
            m_sourcePath.reset();
            QPointer<HomePageState> self(this);
            m_host.afterNextFrame([self, message = QString::fromStdString(*refusal)] {
                if (self) {
                    self->alertUnlessGone(protectedFolderTitle(), message, {});
                }
            });
        }
    }
    if (m_sourcePath) {
        QPointer<HomePageState> self(this);
        m_host.afterNextFrame([self] {
            // The source is read again after the frame, since it may have been cleared or replaced
            // in between.
            if (self && !self->m_disposed && self->m_sourcePath) {
                self->scanFolder(*self->m_sourcePath);
            }
        });
    }
    Q_EMIT changed();
}

void HomePageState::pickSource()
{
    QPointer<HomePageState> self(this);
    // A folder chosen in an earlier session may be gone (a removed stick, a deleted download).
    const QString startIn = m_sourcePath                             ? *m_sourcePath
                            : isExistingFolder(m_lastFolders.source) ? m_lastFolders.source
                                                                     : QDir::homePath();
    m_host.pickFolder(tr("Select source folder to flatten"), startIn, [self](std::optional<QString> chosen) {
        // The order matters: refusedFolder needs a live object and a chosen path, and may open a
        // dialog, so it comes after the other tests. No chosen path leaves everything as it was.
        if (!self || self->m_disposed || !chosen || self->refusedFolder(*chosen, /*asSource=*/true)) {
            return;
        }
        self->m_sourcePath = *chosen;
        self->startScan(*chosen);
        Q_EMIT self->changed();
    });
}

void HomePageState::pickDest()
{
    QPointer<HomePageState> self(this);
    // Falls back step by step: with no destination set and the remembered one gone, the picker
    // opens at the source, or at the home folder without one.
    const QString startIn = m_destPath                                    ? *m_destPath
                            : isExistingFolder(m_lastFolders.destination) ? m_lastFolders.destination
                            : m_sourcePath                                ? *m_sourcePath
                                                                          : QDir::homePath();
    m_host.pickFolder(tr("Select destination folder"), startIn, [self](std::optional<QString> chosen) {
        if (!self || self->m_disposed || !chosen || self->refusedFolder(*chosen, /*asSource=*/false)) {
            return;
        }
        self->m_destPath = *chosen;
        Q_EMIT self->changed();
    });
}

void HomePageState::handleDrop(const QStringList& paths)
{
    m_dragHovering = false;
    if (!paths.isEmpty() && isExistingFolder(paths.first())) {
        if (refusedFolder(paths.first(), /*asSource=*/true)) {
            Q_EMIT changed();
            return;
        }
        m_sourcePath = paths.first();
        startScan(paths.first());
        Q_EMIT changed();
        return;
    }
    // Emitted before the alert, so the drag highlight is gone by the time the dialog opens.
    Q_EMIT changed();
    if (!paths.isEmpty()) {
        alertUnlessGone(tr("Not a folder"), tr("Please drop a folder, not a file."), {});
    }
}

void HomePageState::setDragHovering(bool hovering)
{
    m_dragHovering = hovering;
    Q_EMIT changed();
}

void HomePageState::clearSource()
{
    // The folders a run works on stay on screen until it ends.
    if (running()) {
        return;
    }
    m_sourcePath.reset();
    // The scan is abandoned as well as the list emptied, or its late result would fill the list
    // again with no source set.
    abandonScan();
    setFiles(nullptr);
    Q_EMIT changed();
}

void HomePageState::clearDest()
{
    if (running()) {
        return;
    }
    m_destPath.reset();
    Q_EMIT changed();
}

} // namespace quillmere::ui
