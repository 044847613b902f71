#pragma once
// The four commands of quillmere-cli. Each returns the process exit status:
// 0 no errors, 1 some files failed or the run was refused, 2 failure as a whole,
// 130 a flatten stopped by a signal.
// quillmere::FlattenError escapes to the caller (main), which reports it with status 2.

#include "arguments.h"

#include "quillmere/flatten_service.h"

#include <filesystem>
#include <vector>

namespace quillmere::cli {

inline constexpr int exitOk = 0;
inline constexpr int exitFailed = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitFailure = 2;
inline constexpr int exitInterrupted = 130;

/// The engine options for a flatten command and the files to hand it. The destination
/// counts as separate only when its text differs from the source's; only then is
/// `deleteSource` passed on.
FlattenOptions makeFlattenOptions(const FlattenCommand& command, std::vector<std::filesystem::path> selected);

int runFlatten(const FlattenCommand& command);
int runUndo(const UndoCommand& command);
int runLatestLog(const LatestLogCommand& command);
/// `history`: one line a run, newest first, or a JSON array of them.
int runHistory(const HistoryCommand& command);
/// `forget`: the run's log goes to the trash.
int runForget(const ForgetCommand& command);
int runScan(const ScanCommand& command);

} // namespace quillmere::cli
