#include "platform/trash.h"

#include "platform/engine_errors.h"
#include "platform/file_ops.h"
#include "scan/name_parts.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillmere::fileops {

namespace {

// Longest name a file system takes; the record adds ".trashinfo" to the item's name.
constexpr std::size_t maxNameLength = 255;
constexpr std::string_view infoSuffix = ".trashinfo";

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::optional<struct stat> linkStatus(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

} // namespace

std::optional<fs::path> homeTrashFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') {
        return fs::path(dataHome) / "Trash";
    }
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        return fs::path(home) / ".local" / "share" / "Trash";
    }
    return std::nullopt;
}

namespace {

// The device of the nearest existing folder on the way to `path`.
std::optional<dev_t> deviceOfNearest(fs::path path)
{
    for (;;) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            return info.st_dev;
        }
        if (!path.has_relative_path()) {
            return std::nullopt;
        }
        path = path.parent_path();
    }
}

// A folder that belongs to this user alone: made if missing, never a link.
bool ensurePrivateFolder(const fs::path& folder, bool mustBeOurs)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    const auto info = linkStatus(folder);
    if (!info || !S_ISDIR(info->st_mode)) {
        return false;
    }
    if (mustBeOurs && (info->st_uid != ::getuid() || (info->st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
        return false;
    }
    return true;
}

bool ensureTrashFolders(const fs::path& trash)
{
    return ensurePrivateFolder(trash, true) && ensurePrivateFolder(trash / "files", true) &&
           ensurePrivateFolder(trash / "info", true);
}

// The mount point holding `folder` (a real path): the highest ancestor on the same device.
fs::path topFolderOf(fs::path folder, dev_t device)
{
    while (folder.has_relative_path()) {
        struct stat info {};
        const fs::path parent = folder.parent_path();
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) {
            break;
        }
        folder = parent;
    }
    return folder;
}

// The trash of a mount other than the home's: the administrator's shared .Trash (a real folder
// with the sticky bit) with a folder per user, else this user's own .Trash-$uid.
std::optional<fs::path> mountTrash(const fs::path& top)
{
    const std::string uid = std::to_string(::getuid());
    const fs::path shared = top / ".Trash";
    if (const auto info = linkStatus(shared); info && S_ISDIR(info->st_mode) && (info->st_mode & S_ISVTX)) {
        if (ensureTrashFolders(shared / uid)) {
            return shared / uid;
        }
    }
    const fs::path own = top / (".Trash-" + uid);
    if (ensureTrashFolders(own)) {
        return own;
    }
    return std::nullopt;
}

// Percent-encodes a path for the record's Path= key; '/' and the unreserved characters stay.
std::string encodedPath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Undoes encodedPath: every %XX becomes its byte.
std::string decodedPath(const std::string& encoded)
{
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 2]))) {
            out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Cuts `text` to at most `length` bytes without splitting a UTF-8 sequence.
std::string cutAtCharacter(const std::string& text, std::size_t length)
{
    if (text.size() <= length) {
        return text;
    }
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return text.substr(0, length);
}

// The n-th name tried for an item in the trash: its own name, then "name (n).ext", short enough
// for its record's name to fit.
std::string trashName(const std::string& name, unsigned n)
{
    const std::size_t dot = detail::extensionStart(std::string_view(name));
    std::string base = name.substr(0, dot);
    const std::string extension = name.substr(dot);
    const std::string number = n == 0 ? std::string() : " (" + std::to_string(n) + ")";
    const std::size_t room = maxNameLength - infoSuffix.size();
    if (base.size() + number.size() + extension.size() > room) {
        base =
            cutAtCharacter(base, room > number.size() + extension.size() ? room - number.size() - extension.size() : 0);
    }
    return base + number + extension;
}

std::error_code writeRecord(const fs::path& record, const std::string& originalPath)
{
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return lastError();
    }
    const std::string text =
        "[Trash Info]\nPath=" + encodedPath(originalPath) + "\nDeletionDate=" + deletionDate() + "\n";
    std::error_code ec;
    for (std::size_t done = 0; done < text.size() && !ec;) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno != EINTR) {
                ec = lastError();
            }
            continue;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0 && !ec) {
        ec = lastError();
    }
    if (ec) {
        ::unlink(record.c_str());
    }
    return ec;
}

fs::path recordOf(const fs::path& trashed)
{
    return trashed.parent_path().parent_path() / "info" / (trashed.filename().native() + std::string(infoSuffix));
}

} // namespace

std::error_code moveToTrash(const fs::path& path, fs::path& trashed)
{
    const auto item = linkStatus(path);
    if (!item) {
        return lastError();
    }
    std::error_code ec;
    const fs::path folder = fs::canonical(path.parent_path(), ec);
    if (ec) {
        return ec;
    }
    const fs::path original = folder / path.filename();

    // Without a home there is no trash of this user's to speak of, not even on other mounts.
    const auto home = homeTrashFolder();
    if (!home) {
        return make_error_code(EngineErrc::noTrash);
    }
    std::optional<fs::path> trash;
    std::string recordedPath = original.native();
    if (deviceOfNearest(*home) == item->st_dev) {
        if (!createPrivateDirectories(home->parent_path()) && ensureTrashFolders(*home)) {
            trash = home;
        }
    } else {
        // A mount point cannot be moved into a trash inside itself.
        const auto folderInfo = linkStatus(folder);
        if (!folderInfo || folderInfo->st_dev != item->st_dev) {
            return make_error_code(EngineErrc::noTrash);
        }
        const fs::path top = topFolderOf(folder, item->st_dev);
        trash = mountTrash(top);
        recordedPath = original.lexically_relative(top).native();
    }
    if (!trash) {
        return make_error_code(EngineErrc::noTrash);
    }

    const std::string name = path.filename().native();
    for (unsigned n = 0;; ++n) {
        const std::string candidate = trashName(name, n);
        const fs::path target = *trash / "files" / candidate;
        const fs::path record = recordOf(target);
        // The record is written first: it reserves the name, and a crash leaves at worst a record
        // without an item, which trash tools clean up, never an item without its origin.
        if (auto written = writeRecord(record, recordedPath)) {
            if (written == std::errc::file_exists) {
                continue;
            }
            return written;
        }
        ec = renameNoReplace(path, target);
        if (!ec) {
            trashed = target;
            return {};
        }
        ::unlink(record.c_str());
        if (ec != std::errc::file_exists) {
            return ec == std::errc::cross_device_link ? make_error_code(EngineErrc::noTrash) : ec;
        }
    }
}

std::optional<fs::path> findInTrash(const fs::path& original, const Identity& identity)
{
    std::vector<fs::path> trashes;
    if (const auto home = homeTrashFolder()) {
        trashes.push_back(*home);
    }
    std::error_code ec;
    const fs::path folder = fs::canonical(original.parent_path(), ec);
    if (const auto info = ec ? std::nullopt : linkStatus(folder)) {
        const fs::path top = topFolderOf(folder, info->st_dev);
        const std::string uid = std::to_string(::getuid());
        trashes.push_back(top / ".Trash" / uid);
        trashes.push_back(top / (".Trash-" + uid));
    }
    for (const fs::path& trash : trashes) {
        std::error_code listing;
        for (fs::directory_iterator it(trash / "files", listing), end; !listing && it != end; it.increment(listing)) {
            if (identityOf(it->path()) == identity && linkKindOf(recordOf(it->path())) == EntryKind::file) {
                return it->path();
            }
        }
    }
    return std::nullopt;
}

std::error_code restoreFromTrash(const fs::path& trashed, const fs::path& original,
                                 const std::optional<Identity>& expected)
{
    const auto notInTrash = make_error_code(EngineErrc::notInTrash);
    // Only an item of a trash's files folder that still has its record is taken back.
    const fs::path trash = trashed.parent_path().parent_path();
    if (trashed.parent_path().filename() != "files" || linkKindOf(recordOf(trashed)) != EntryKind::file) {
        return notInTrash;
    }
    const auto home = homeTrashFolder();
    const auto homeIdentity = home ? identityOf(*home) : std::nullopt;
    const bool inHomeTrash = homeIdentity && homeIdentity == identityOf(trash);
    const bool inMountTrash =
        trash.filename().native().starts_with(".Trash-") || trash.parent_path().filename() == ".Trash";
    if (!inHomeTrash && !inMountTrash) {
        return notInTrash;
    }
    // The record must name `original`: an item that merely has the trash name the run's item had
    // (after the trash was emptied) belongs to someone else.
    std::string text;
    if (readFile(recordOf(trashed), text)) {
        return notInTrash;
    }
    const auto start = text.find("\nPath=");
    if (start == std::string::npos) {
        return notInTrash;
    }
    const auto end = text.find('\n', start + 6);
    const fs::path recorded(decodedPath(text.substr(start + 6, end == std::string::npos ? end : end - start - 6)));
    std::error_code ec;
    const fs::path folder = fs::canonical(original.parent_path(), ec);
    if (ec) {
        return notInTrash;
    }
    const fs::path expectedPath = folder / original.filename();
    const auto folderInfo = linkStatus(folder);
    const fs::path top = folderInfo ? topFolderOf(folder, folderInfo->st_dev) : fs::path("/");
    if (recorded != expectedPath && (inHomeTrash || recorded != expectedPath.lexically_relative(top))) {
        return notInTrash;
    }
    if (expected && identityOf(trashed) != expected) {
        return notInTrash;
    }
    if (auto renamed = renameNoReplace(trashed, original)) {
        return renamed;
    }
    ::unlink(recordOf(trashed).c_str());
    return {};
}

} // namespace quillmere::fileops
