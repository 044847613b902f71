#include "quillmere/flatten_service.h"

#include "platform/environment.h"
#include "platform/file_ops.h"
#include "record/undo_log_folder.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace quillmere {

namespace {

// The folder a variable names; nothing when it is not set, or when it names no folder from the
// root (empty, or relative), which would put the logs wherever the program happened to start.
std::optional<fs::path> folderVariable(const char* name)
{
    auto value = detail::environmentPath(name);
    if (!value || !value->is_absolute()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

fs::path detail::undoLogFolder()
{
    std::optional<fs::path> base;
    if (auto local = folderVariable("LOCALAPPDATA")) {
        base = *local;
    } else if (auto roaming = folderVariable("APPDATA")) {
        base = *roaming;
    }
#ifndef _WIN32
    // The user's own state folder: never a shared, world-writable place where another user could
    // plant or swap logs that an undo would then follow.
    else if (auto state = folderVariable("XDG_STATE_HOME")) {
        base = *state;
    } else if (auto home = folderVariable("HOME")) {
        base = *home / ".local" / "state";
    }
#endif
    if (base) {
        return *base / "Quillmere" / "undo_logs";
    }

    fs::path temporary;
    if (fileops::temporaryFolder(temporary)) {
        temporary = fs::path("/tmp");
    }
#ifndef _WIN32
    // Last resort: a folder of this user's own inside the shared temporary folder.
    return temporary / ("Quillmere-" + fileops::userNumberText()) / "undo_logs";
#else
    return temporary / "Quillmere" / "undo_logs";
#endif
}

namespace detail {

bool isTrustedUndoLogFolder(const fs::path& folder)
{
#ifdef _WIN32
    return fileops::kindOf(folder) == fileops::EntryKind::directory;
#else
    return fileops::isTheUsersAlone(folder, fileops::EntryKind::directory);
#endif
}

bool isTrustedUndoLog(const fs::path& log)
{
    return fileops::isTheUsersAlone(log, fileops::EntryKind::file);
}

std::error_code prepareUndoLogFolder(const fs::path& folder)
{
    if (auto ec = fileops::createPrivateDirectories(folder)) {
        return ec;
    }
    if (!isTrustedUndoLogFolder(folder)) {
        return std::make_error_code(std::errc::permission_denied);
    }
    return {};
}

} // namespace detail

} // namespace quillmere
