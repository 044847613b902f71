// The history of runs: every record in the undo-log folder, read as little as tells what it is,
// and the newest of them.

#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "platform/file_ops.h"
#include "platform/trash.h"
#include "record/run_history.h"
#include "record/undo_journal.h"
#include "record/undo_log.h"
#include "record/undo_log_folder.h"
#include "record/undo_log_reader.h"
#include "undo/undo_entry.h"
#include "undo/undo_progress.h"

#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

using detail::RunFacts;
using detail::UndoRecord;

// A log's head holds its members before "entries" and its end the "run" member: enough for a
// history. Logs of older versions have no "run" and are counted whole.
constexpr std::size_t headBytes = 1 << 16;
constexpr std::size_t endBytes = 1 << 10;

RunSummary summaryOf(const UndoRecord& record, const fs::path& path, long long number)
{
    RunSummary run;
    run.logPath = path;
    run.startedAt = number;
    run.mode = record.mode;
    run.source = record.root;
    run.destination = record.dest;
    run.byCategory = record.facts.byCategory.value_or(false);
    return run;
}

// The run of a journal whose run is going: its head line alone.
std::optional<RunSummary> runningRun(const fs::path& path, long long number)
{
    std::string head;
    if (fileops::readFilePart(path, 0, headBytes, head)) {
        return std::nullopt;
    }
    const auto lineEnd = head.find('\n');
    if (lineEnd == std::string::npos) {
        return std::nullopt;
    }
    RunSummary run = summaryOf(detail::parseUndoRecord(head.substr(0, lineEnd + 1), path), path, number);
    run.state = RunSummary::State::running;
    return run;
}

// The run of a journal left by a run that died: what it did, entry by entry.
RunSummary interruptedRun(const fs::path& path, long long number)
{
    std::string text;
    if (auto ec = fileops::readFile(path, text)) {
        throw FlattenError(fileops::describe(ec));
    }
    const UndoRecord record = detail::parseUndoRecord(text, path);
    RunSummary run = summaryOf(record, path, number);
    run.state = RunSummary::State::interrupted;
    run.placed = static_cast<std::int64_t>(
        std::count_if(record.entries.begin(), record.entries.end(), [](const auto& entry) { return entry.confirmed; }));
    run.leftToUndo = static_cast<std::int64_t>(record.entries.size());
    run.total = record.facts.total.value_or(0);
    run.kept = record.facts.kept;
    return run;
}

RunSummary finishedRun(const fs::path& path, long long number)
{
    std::string head;
    std::string end;
    if (auto ec = fileops::readFilePart(path, 0, headBytes, head)) {
        throw FlattenError(fileops::describe(ec));
    }
    fileops::readFilePart(path, -static_cast<std::int64_t>(endBytes), endBytes, end);
    const auto entries = head.find(",\"entries\":[");
    const std::optional<RunFacts> facts = detail::findRunFacts(end);
    if (entries == std::string::npos || !facts || facts->partlyUndone || !facts->placed) {
        // A log of an older version, or one an undo rewrote (few entries): counted whole.
        detail::UndoRecordReader reader(path);
        RunSummary run = summaryOf(reader.run(), path, number);
        run.leftToUndo = static_cast<std::int64_t>(reader.size());
        run.placed = reader.run().facts.placed.value_or(run.leftToUndo);
        run.state = reader.run().facts.partlyUndone ? RunSummary::State::partlyUndone : RunSummary::State::finished;
        return run;
    }
    UndoRecord record = detail::parseUndoRecord(head.substr(0, entries) + ",\"entries\":[]}", path);
    record.facts = *facts;
    RunSummary run = summaryOf(record, path, number);
    run.placed = *facts->placed;
    run.leftToUndo = *facts->placed + facts->identical; // every entry, files set aside as identical too
    return run;
}

} // namespace

std::optional<fs::path> detail::latestUndoLog()
{
    try {
        const fs::path folder = FlattenService::undoLogDir();
        if (!detail::isTrustedUndoLogFolder(folder)) {
            return std::nullopt;
        }
        // Runs are ordered by the number in their names, the time each was started: a log
        // rewritten by an undo that failed in part keeps its place.
        std::optional<fs::path> newest;
        long long newestNumber = -1;
        std::vector<fs::path> entries;
        fileops::listFolder(folder, entries);
        for (fs::path& path : entries) {
            const auto number = detail::runNumberOf(path);
            if (!number || !detail::isTrustedUndoLog(path)) {
                continue;
            }
            // Every journal met is settled, whatever its place: what a crash left half done goes.
            if (detail::isJournal(path) && detail::settleJournal(path) != detail::JournalState::record) {
                // Settled: its log may just have been put in place, where the listing has passed.
                path = detail::finishedLogOf(path);
                if (!detail::isTrustedUndoLog(path)) {
                    continue;
                }
            }
            // A log and its journal share the number: the log is the run's record.
            if (*number < newestNumber || (*number == newestNumber && detail::isJournal(path))) {
                continue;
            }
            newest = path;
            newestNumber = *number;
        }
        return newest;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<RunSummary> detail::listRuns()
{
    std::vector<RunSummary> runs;
    try {
        const fs::path folder = FlattenService::undoLogDir();
        if (!detail::isTrustedUndoLogFolder(folder)) {
            return runs;
        }
        std::vector<std::pair<long long, fs::path>> records;
        std::vector<fs::path> entries;
        fileops::listFolder(folder, entries);
        for (const fs::path& path : entries) {
            const bool journal = detail::isJournal(path);
            if (!journal && path.extension() != fs::path(".json")) {
                continue;
            }
            if (const auto number = detail::runNumberOf(path); number && detail::isTrustedUndoLog(path)) {
                records.emplace_back(*number, path);
            }
        }
        std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [number, path] : records) {
            try {
                if (!detail::isJournal(path)) {
                    // A journal that stands beside its log settles into it below.
                    if (fileops::linkKindOf(path) == fileops::EntryKind::file) {
                        runs.push_back(finishedRun(path, number));
                    }
                    continue;
                }
                switch (detail::settleJournal(path)) {
                case detail::JournalState::running:
                    if (auto run = runningRun(path, number)) {
                        runs.push_back(std::move(*run));
                    }
                    break;
                case detail::JournalState::record:
                    runs.push_back(interruptedRun(path, number));
                    break;
                case detail::JournalState::settled:
                    // Its log may just have been put in place, where the listing had passed.
                    if (const fs::path log = detail::finishedLogOf(path);
                        detail::isTrustedUndoLog(log) &&
                        std::none_of(records.begin(), records.end(), [&](const auto& r) { return r.second == log; })) {
                        runs.push_back(finishedRun(log, number));
                    }
                    break;
                }
            } catch (const std::exception&) {
                // A record this version cannot read has no place in the history.
            }
        }
    } catch (const std::exception&) {
    }
    // A journal and its log share a number: the log, put in place by settling, stands for the run.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const RunSummary& a, const RunSummary& b) { return a.startedAt > b.startedAt; });
    runs.erase(std::unique(runs.begin(), runs.end(),
                           [](const RunSummary& a, const RunSummary& b) { return a.logPath == b.logPath; }),
               runs.end());
    return runs;
}

std::optional<RunSummary> detail::newestRunToUndo()
{
    return newestRunToUndo(listRuns());
}

std::optional<RunSummary> detail::newestRunToUndo(const std::vector<RunSummary>& runs)
{
    for (const RunSummary& run : runs) {
        if (run.state == RunSummary::State::running) {
            continue;
        }
        if (run.state != RunSummary::State::partlyUndone) {
            // Its files were in place when it ended (or it died, and its undo settles what it
            // did): undo says what became of each.
            return run;
        }
        try {
            // A run an undo kept the failed entries of: worth undoing again while any entry is.
            detail::UndoRecordReader reader(run.logPath);
            if (!reader.run().source.trashed.empty()) {
                return run;
            }
            for (std::size_t i = reader.size(); i-- > 0;) {
                if (detail::entryCanBeUndone(reader.entry(i), reader.run())) {
                    return run;
                }
            }
        } catch (const std::exception&) {
            // Unreadable: undo of it would fail as a whole, so it is passed over too.
        }
    }
    return std::nullopt;
}

namespace {

// Throws unless `logPath` names a run's record, the user's own, in the undo-log folder, whose
// run is not going and is not being undone.
void vetRecordAtRest(const fs::path& logPath)
{
    const fs::path folder = logPath.parent_path();
    const bool isRecord = (detail::isJournal(logPath) || logPath.extension() == fs::path(".json")) &&
                          detail::runNumberOf(logPath) && pathEquals(folder, FlattenService::undoLogDir()) &&
                          detail::isTrustedUndoLogFolder(folder) && detail::isTrustedUndoLog(logPath);
    if (!isRecord) {
        throw FlattenError("\"" + displayText(logPath) + "\" is not a run's record in your undo-log folder.");
    }
    if (detail::isJournal(logPath) && detail::journalInUse(logPath)) {
        throw FlattenError("The run of \"" + displayText(logPath) + "\" is still going.");
    }
    if (fileops::isLockedForAppend(detail::UndoProgress::pathOf(logPath))) {
        throw FlattenError("The run of \"" + displayText(logPath) + "\" is being undone.");
    }
}

} // namespace

std::vector<RunSummary> detail::newerRunsInSameFolders(const std::vector<RunSummary>& runs, const RunSummary& run)
{
    const auto shares = [](const RunSummary& a, const RunSummary& b) {
        for (const fs::path* x : {&a.source, &a.destination}) {
            for (const fs::path* y : {&b.source, &b.destination}) {
                const fs::path p = normalisedPath(*x);
                const fs::path q = normalisedPath(*y);
                if (!p.empty() && !q.empty() && (p == q || isWithin(p, q) || isWithin(q, p))) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<RunSummary> newer;
    for (const RunSummary& other : runs) {
        if (other.startedAt > run.startedAt && other.logPath != run.logPath && shares(other, run)) {
            newer.push_back(other);
        }
    }
    std::stable_sort(newer.begin(), newer.end(),
                     [](const RunSummary& a, const RunSummary& b) { return a.startedAt > b.startedAt; });
    return newer;
}

std::vector<EntryLeft> detail::entriesLeft(const fs::path& logPath, std::size_t limit)
{
    detail::UndoRecordReader reader(logPath);
    std::vector<EntryLeft> left;
    for (std::size_t i = reader.size(); i-- > 0 && left.size() < limit;) {
        const detail::RecordEntry entry = reader.entry(i);
        left.push_back({fs::path(entry.src), fs::path(entry.dest),
                        detail::undoBlocker(entry, reader.run()).value_or(std::string())});
    }
    return left;
}

void detail::keep(const fs::path& journalPath)
{
    vetRecordAtRest(journalPath);
    if (!detail::isJournal(journalPath) || detail::settleJournal(journalPath) != detail::JournalState::record) {
        throw FlattenError("\"" + displayText(journalPath) + "\" is not the record of a run that stopped.");
    }
    std::string text;
    if (auto ec = fileops::readFile(journalPath, text)) {
        throw FlattenError("Could not read \"" + displayText(journalPath) + "\": " + fileops::describe(ec));
    }
    // A line the crash cut short was never acted on: it goes, so the mark stands on a line of its own.
    text.erase(text.rfind('\n') + 1);
    text += detail::encodeJournalKept();
    if (auto ec = fileops::writeFileAtomically(journalPath, text)) {
        throw FlattenError("Could not mark \"" + displayText(journalPath) + "\": " + fileops::describe(ec));
    }
}

void detail::forget(const fs::path& logPath)
{
    vetRecordAtRest(logPath);
    fs::path trashed;
    if (auto ec = fileops::moveToTrash(logPath, trashed)) {
        throw FlattenError("Could not move \"" + displayText(logPath) + "\" to the trash: " + fileops::describe(ec));
    }
    fileops::removeFile(detail::UndoProgress::pathOf(logPath));
}

} // namespace quillmere
