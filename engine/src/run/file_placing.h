#pragma once
// Putting one file at its final path: a move (a rename, or across file systems a complete copy
// and then the original's deletion) or a copy, with an overwritten file sent to the trash first.
// Each step that could be cut short is told to the run's record before it is taken.

#include "platform/file_ops.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <system_error>

namespace quillmere::detail {

/// What a file's placing tells the run's record before each step that could be cut short.
struct PlacingRecord {
    std::function<std::error_code(const std::filesystem::path& temporary)> copyStarts;
    /// Before the file at the final path goes to the trash: which file it is, so a run killed
    /// before it can say where it went still leaves it to be found.
    std::function<std::error_code(const std::optional<fileops::Identity>& identity)> replacing;
    std::function<std::error_code(const std::filesystem::path& trashed,
                                  const std::optional<fileops::Identity>& identity)>
        replacedTrashed;
    std::function<void()> copyGoesOn; ///< after each chunk of a copy
};

/// A file that an overwrite sent to the trash: where it went, and which file it was.
struct ReplacedFile {
    std::filesystem::path trashed;
    std::optional<fileops::Identity> identity;
};

/// Moves or copies `file` to `finalPath`, never replacing anything, except that with `replaced`
/// set the plain file at `finalPath` goes to the trash first and `replaced` receives where and
/// which file; if the move or copy then fails, that file comes back. A failed move changes nothing. A copy
/// writes to `recordedTemporary` when it is given (the record holds it already), and otherwise to
/// a fresh name it tells the record first.
std::error_code placeFile(const std::filesystem::path& file, const std::filesystem::path& finalPath, bool moving,
                          ReplacedFile* replaced, const std::atomic<bool>* stop, const PlacingRecord& record,
                          const std::filesystem::path& recordedTemporary = {});

} // namespace quillmere::detail
