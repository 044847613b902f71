// The reading side of the undo logs: finding the newest one and applying one backwards.

#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "file_ops.h"
#include "trash.h"
#include "undo_log.h"
#include "undo_log_folder.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

using fileops::EntryKind;

std::string entryName(const fs::path& dest)
{
    return displayText(dest.filename());
}

// Puts a moved file back: the folder is re-created, and nothing already at the original path is
// ever replaced.
std::error_code restoreMove(const fs::path& src, const fs::path& dest)
{
    const fs::path folder = src.parent_path();
    if (fileops::kindOf(folder) != EntryKind::directory) {
        if (auto ec = fileops::createDirectories(folder))
            return ec;
    }
    if (fileops::kindOf(dest) != EntryKind::file)
        return {};
    if (fileops::linkKindOf(src) != EntryKind::none)
        return std::make_error_code(std::errc::file_exists);
    if (!fileops::renameNoReplace(dest, src))
        return {};
    if (auto ec = fileops::copyFile(dest, src, /*replace=*/false, /*durable=*/true))
        return ec;
    return fileops::removeFile(dest);
}

// Removes a copy. If the original has gone meanwhile, the copy is the only one left: it goes
// back to the original place instead of being deleted.
std::error_code restoreCopy(const fs::path& src, const fs::path& dest)
{
    if (fileops::kindOf(src) == EntryKind::file) {
        if (fileops::kindOf(dest) == EntryKind::file)
            return fileops::removeFile(dest);
        return {};
    }
    if (fileops::kindOf(dest) != EntryKind::file)
        return {};
    return restoreMove(src, dest);
}

// Puts back the file that a run's file replaced, from where the run moved it in the trash. Only an
// item of a trash's files folder that still has its record is taken.
std::error_code restoreReplaced(const fs::path& trashed, const fs::path& dest)
{
    const fs::path record =
        trashed.parent_path().parent_path() / "info" / (trashed.filename().native() + fs::path(".trashinfo").native());
    if (trashed.parent_path().filename() != "files" || fileops::linkKindOf(record) != EntryKind::file)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    return fileops::restoreFromTrash(trashed, dest);
}

std::string describeRestoreError(const std::error_code& ec, const fs::path& src)
{
    if (ec == std::errc::file_exists)
        return "the original path is taken: " + displayText(src);
    return fileops::describe(ec);
}

} // namespace

std::optional<fs::path> FlattenService::getLatestUndoLog()
{
    try {
        const fs::path folder = undoLogDir();
        if (!detail::isTrustedUndoLogFolder(folder))
            return std::nullopt;
        std::optional<fs::path> newest;
        fs::file_time_type newestTime;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const auto& native = entry.path().native();
            static const fs::path::string_type suffix = fs::path(".json").native();
            if (native.size() < suffix.size() || native.compare(native.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            if (!entry.is_regular_file())
                continue;
            const auto time = entry.last_write_time();
            if (!newest || time > newestTime) {
                newest = entry.path();
                newestTime = time;
            }
        }
        return newest;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

UndoResult FlattenService::undo(const ProgressCallback& onProgress, const fs::path& logPath)
{
    std::string text;
    if (auto ec = fileops::readFile(logPath, text))
        throw FlattenError("Could not read undo log \"" + displayText(logPath) + "\": " + fileops::describe(ec));

    nlohmann::json log;
    try {
        log = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw FlattenError("The undo log \"" + displayText(logPath) + "\" is not valid JSON.");
    }
    if (!log.is_object() || !log.contains("mode") || !log["mode"].is_string() || !log.contains("entries") ||
        !log["entries"].is_array())
        throw FlattenError("The undo log \"" + displayText(logPath) + "\" does not have the expected shape.");
    const std::string mode = log["mode"].get<std::string>();
    if (mode != "move" && mode != "copy")
        throw FlattenError("The undo log \"" + displayText(logPath) + "\" has an unknown mode \"" +
                           sanitizeUtf8(mode) + "\".");

    const auto& entries = log["entries"];
    const auto total = static_cast<std::int64_t>(entries.size());
    if (onProgress)
        onProgress(FlattenProgress(0, total, ""));

    std::vector<LogEntry> lines;
    std::int64_t restored = 0;
    std::int64_t errors = 0;
    std::int64_t handled = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::optional<fs::path> src;
        std::optional<fs::path> dest;
        if (it->is_object()) {
            src = detail::decodeLogPath(*it, "src");
            dest = detail::decodeLogPath(*it, "dest");
        }
        if (!src || !dest)
            throw FlattenError("The undo log \"" + displayText(logPath) + "\" has a malformed entry.");

        const std::string name = entryName(*dest);
        std::error_code ec = mode == "move" ? restoreMove(*src, *dest) : restoreCopy(*src, *dest);
        fs::path taken = *src;
        if (!ec) {
            if (const auto replaced = detail::decodeLogPath(*it, "replacedInTrash")) {
                ec = restoreReplaced(*replaced, *dest);
                taken = *dest;
            }
        }
        if (ec) {
            lines.emplace_back("Undo error for \"" + name + "\": " + describeRestoreError(ec, taken), LogType::error);
            ++errors;
        } else {
            lines.emplace_back("Restored: " + name, LogType::success);
            ++restored;
        }
        ++handled;
        if (onProgress)
            onProgress(FlattenProgress(handled, total, name));
    }

    fileops::removeFile(logPath); // a log that cannot be deleted stays the newest; nothing to report
    return UndoResult(restored, errors, std::move(lines));
}

} // namespace quillmere
