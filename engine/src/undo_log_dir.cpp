#include "quillmere/flatten_service.h"

#include "environment.h"

#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace quillmere {

fs::path FlattenService::undoLogDir()
{
    // A set but empty variable still counts as set.
    std::optional<fs::path> base;
    if (auto local = detail::environmentPath("LOCALAPPDATA")) {
        base = *local;
    } else if (auto roaming = detail::environmentPath("APPDATA")) {
        base = *roaming;
    }
#ifndef _WIN32
    // The user's own state folder: never a shared, world-writable place where another user could
    // plant or swap logs that an undo would then follow.
    else if (auto state = detail::environmentPath("XDG_STATE_HOME"); state && !state->empty()) {
        base = *state;
    } else if (auto home = detail::environmentPath("HOME"); home && !home->empty()) {
        base = *home / ".local" / "state";
    }
#endif
    if (base) {
        return *base / "Quillmere" / "undo_logs";
    }

    std::error_code ec;
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) {
        temporary = fs::path("/tmp");
    }
#ifndef _WIN32
    // Last resort: a folder of this user's own inside the shared temporary folder.
    return temporary / ("Quillmere-" + std::to_string(::getuid())) / "undo_logs";
#else
    return temporary / "Quillmere" / "undo_logs";
#endif
}

} // namespace quillmere

#include "file_ops.h"
#include "undo_log_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quillmere::detail {

#ifndef _WIN32
namespace {

// True when the entry at `path` itself has the given type, is the current user's and cannot be
// written by the group or others.
bool ownedAndClosed(const fs::path& path, mode_t type)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || (info.st_mode & S_IFMT) != type) {
        return false;
    }
    return info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace
#endif

bool isTrustedUndoLogFolder(const fs::path& folder)
{
#ifdef _WIN32
    return fileops::kindOf(folder) == fileops::EntryKind::directory;
#else
    return ownedAndClosed(folder, S_IFDIR);
#endif
}

bool isTrustedUndoLog(const fs::path& log)
{
#ifdef _WIN32
    return fileops::linkKindOf(log) == fileops::EntryKind::file;
#else
    return ownedAndClosed(log, S_IFREG);
#endif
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

} // namespace quillmere::detail
