#pragma once
// The history of runs kept in the undo-log folder: the runs it records, the newest, and what can
// be done with a record short of undoing it (see the members of FlattenService of the same names).

#include "quillmere/flatten_service.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace quillmere::detail {

std::optional<std::filesystem::path> latestUndoLog();
std::vector<RunSummary> listRuns();
std::optional<RunSummary> newestRunToUndo();
std::optional<RunSummary> newestRunToUndo(const std::vector<RunSummary>& runs);
std::vector<RunSummary> newerRunsInSameFolders(const std::vector<RunSummary>& runs, const RunSummary& run);
std::vector<EntryLeft> entriesLeft(const std::filesystem::path& logPath, std::size_t limit);
void keep(const std::filesystem::path& journalPath);
void forget(const std::filesystem::path& logPath);

} // namespace quillmere::detail
