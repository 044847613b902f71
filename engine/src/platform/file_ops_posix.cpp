#include "platform/file_ops.h"
// The POSIX side of the seam.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine_errors.h"
#include "platform/folder_handles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quillmere::fileops {
namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

using detail::atPath;
using detail::Fd;

int renameBetween(int fromFolder, const char* fromName, int toFolder, const char* toName, unsigned flags)
{
#ifdef SYS_renameat2
    if (flags != 0) {
        return static_cast<int>(syscall(SYS_renameat2, fromFolder, fromName, toFolder, toName, flags));
    }
#endif
    if (flags != 0) {
        errno = ENOSYS;
        return -1;
    }
    return ::renameat(fromFolder, fromName, toFolder, toName);
}

int renameAt(const fs::path& from, const fs::path& to, unsigned flags)
{
    return atPath(from, [&](int fromFolder, const char* fromName) {
        return atPath(to, [&](int toFolder, const char* toName) {
            return renameBetween(fromFolder, fromName, toFolder, toName, flags);
        });
    });
}

// Renames the entry `fromName` of `fromFolder` to `toName` in `toFolder`, never replacing
// anything: as renameat() answers, with EEXIST when anything, even a dangling link, is there.
int renameNoReplaceAt(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    if (renameBetween(fromFolder, fromName, toFolder, toName, 1 /* RENAME_NOREPLACE */) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // The file system cannot rename without replacing: check, then rename.
    struct stat info {};
    if (::fstatat(toFolder, toName, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameBetween(fromFolder, fromName, toFolder, toName, 0);
}

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode)) {
        return EntryKind::file;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::directory;
    }
    if (S_ISLNK(mode)) {
        return EntryKind::symlink;
    }
    return EntryKind::other;
}

EntryKind statKind(const fs::path& path, int flags)
{
    struct stat info {};
    if (atPath(path, [&](int folder, const char* name) { return ::fstatat(folder, name, &info, flags); }) != 0) {
        return EntryKind::none;
    }
    return kindOfMode(info.st_mode);
}

// Opens a path of any length; O_NOFOLLOW in `flags` refuses a link as the last component.
Fd openAt(const fs::path& path, int flags, mode_t mode = 0)
{
    return Fd(atPath(path, [&](int folder, const char* name) { return ::openat(folder, name, flags, mode); }));
}

// Writes all of `text`, however many calls it takes.
std::error_code writeAll(int fd, std::string_view text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

// The most a copy moves between two looks at the stop flag.
constexpr std::size_t copyChunk = std::size_t(1) << 20;

// Copies through a buffer, where the kernel cannot copy between the two files itself.
std::error_code copyThroughBuffer(int in, int out, const std::atomic<bool>* stop, const std::function<void()>& onChunk)
{
    // One buffer per thread, made on first use: a fresh megabyte per file would cost more than
    // copying most files.
    thread_local std::vector<char> buffer;
    buffer.resize(copyChunk);
    for (;;) {
        if (stop && stop->load()) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (got == 0) {
            return {};
        }
        if (auto ec = writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return ec;
        }
        if (onChunk) {
            onChunk();
        }
    }
}

// Copies the rest of `in` to `out` a chunk at a time, so a stop is seen between chunks, up to
// `length` bytes when it is positive and otherwise to the end. The kernel copies between the files
// itself where it can (no pass through this process; on file systems that share extents, no data
// written at all).
std::error_code copyContents(int in, int out, off_t length, const std::atomic<bool>* stop,
                             const std::function<void()>& onChunk)
{
    off_t done = 0;
    for (bool first = true; length <= 0 || done < length; first = false) {
        if (stop && stop->load()) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        const std::size_t chunk = length > 0 ? std::min<std::size_t>(copyChunk, std::size_t(length - done)) : copyChunk;
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
        if (copied == 0) {
            // An end at once may also be a file system that cannot say (some report every file
            // as empty): reading settles it, for the price of one call on a file that is empty.
            return first ? copyThroughBuffer(in, out, stop, onChunk) : std::error_code();
        }
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Not between these two files (another file system, an old kernel, a special file):
            // nothing was written yet, so the buffer takes over from the start.
            if (first && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                return copyThroughBuffer(in, out, stop, onChunk);
            }
            return lastError();
        }
        done += copied;
        if (onChunk) {
            onChunk();
        }
    }
    return {};
}

// Copies bytes [from, to) of `in` to the same place in `out`, in the kernel where it can.
std::error_code copyRange(int in, int out, off_t from, off_t to, const std::atomic<bool>* stop,
                          const std::function<void()>& onChunk)
{
    thread_local std::vector<char> buffer;
    bool throughBuffer = false;
    while (from < to) {
        if (stop && stop->load()) {
            return std::make_error_code(std::errc::operation_canceled);
        }
        const std::size_t chunk = std::min<std::size_t>(copyChunk, std::size_t(to - from));
        ssize_t copied = -1;
        if (!throughBuffer) {
            loff_t inAt = from;
            loff_t outAt = from;
            copied = ::copy_file_range(in, &inAt, out, &outAt, chunk, 0);
            if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                throughBuffer = true;
                continue;
            }
        } else {
            buffer.resize(copyChunk);
            copied = ::pread(in, buffer.data(), chunk, from);
            if (copied > 0) {
                for (ssize_t written = 0; written < copied;) {
                    const ssize_t put =
                        ::pwrite(out, buffer.data() + written, std::size_t(copied - written), from + written);
                    if (put < 0 && errno != EINTR) {
                        return lastError();
                    }
                    written += std::max<ssize_t>(put, 0);
                }
            }
        }
        if (copied < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (copied == 0) {
            break; // the file ended sooner than it said: the change check after the copy tells
        }
        from += copied;
        if (onChunk) {
            onChunk();
        }
    }
    return {};
}

// True when a file takes less room on disk than its size: it has holes worth keeping.
bool looksSparse(const struct stat& info)
{
    return info.st_size > 0 && static_cast<off_t>(info.st_blocks) * 512 < info.st_size;
}

// Copies a sparse file's data only, region by region as the system reports them, and gives the
// copy the original's size, so its holes stay holes instead of filling the disk with zeros.
// Copies up to `length` bytes when it is positive, else to the end. Answers not_supported before
// writing anything where the file system cannot tell data from holes.
std::error_code copySparse(int in, int out, off_t length, const std::atomic<bool>* stop,
                           const std::function<void()>& onChunk)
{
    off_t end = length;
    if (end <= 0) {
        end = ::lseek(in, 0, SEEK_END);
        if (end < 0) {
            return lastError();
        }
    }
    for (off_t at = 0; at < end;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break; // only a hole is left
            }
            return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP) ? std::make_error_code(std::errc::not_supported)
                                                                       : lastError();
        }
        if (data >= end) {
            break;
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            return lastError();
        }
        hole = std::min(hole, end);
        if (auto ec = copyRange(in, out, data, hole, stop, onChunk)) {
            return ec;
        }
        at = hole;
    }
    return ::ftruncate(out, end) == 0 ? std::error_code() : lastError();
}

// Errors of the extended-attribute calls that mean "not here": the file system has no such
// attributes, or this namespace is not ours to set. The copy goes on without them.
bool attributeUnsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

std::error_code copyExtendedAttributes(int in, int out)
{
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size <= 0) {
        // Most files have none: one call settles it.
        return size == 0 || attributeUnsupported(errno) ? std::error_code() : lastError();
    }
    std::vector<char> names(static_cast<size_t>(size));
    size = ::flistxattr(in, names.data(), names.size());
    if (size < 0) {
        return attributeUnsupported(errno) ? std::error_code() : lastError();
    }
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = ::fgetxattr(in, name, nullptr, 0);
        if (length < 0) {
            continue; // gone meanwhile
        }
        value.resize(static_cast<size_t>(length));
        length = ::fgetxattr(in, name, value.data(), value.size());
        if (length < 0) {
            continue;
        }
        if (::fsetxattr(out, name, value.data(), static_cast<size_t>(length), 0) != 0 && !attributeUnsupported(errno)) {
            return lastError();
        }
    }
    return {};
}

// Gives the copy the original's owner and group where the process may (as root), and otherwise
// drops the setuid and setgid bits, so a copy never runs with rights its owner did not have. A
// copy made with the owner, group and mode it needs already (most are) is left as it is: a look
// at it costs the file system less than changing it twice.
std::error_code copyOwnershipAndMode(int out, const struct stat& info)
{
    mode_t mode = info.st_mode & 07777;
    struct stat made {};
    const bool known = ::fstat(out, &made) == 0;
    if (!known || made.st_uid != info.st_uid || made.st_gid != info.st_gid) {
        if (::fchown(out, info.st_uid, info.st_gid) != 0) {
            mode &= ~mode_t(S_ISUID | S_ISGID);
        }
    } else if ((made.st_mode & 07777) == mode) {
        return {};
    }
    if (::fchmod(out, mode) != 0) {
        return lastError();
    }
    return {};
}

// Gives the unnamed file open as `file` the entry `name` of `folder`: as linkat() answers, with
// EEXIST when something is there. Naming it by its descriptor itself needs a privilege most users
// lack; through /proc it needs none.
int linkUnnamed(int file, int folder, const char* name)
{
    static std::atomic<bool> byDescriptor = true;
    if (byDescriptor) {
        if (::linkat(file, "", folder, name, AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) {
            return -1;
        }
        byDescriptor = false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW);
}

Fd createTemporarySibling(const fs::path& target, fs::path& temporary)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = temporarySiblingOf(target);
        Fd out = openAt(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out.valid() || errno != EEXIST) {
            return out;
        }
    }
    return Fd();
}

} // namespace

EntryKind kindOf(const fs::path& path)
{
    return statKind(path, 0);
}

EntryKind linkKindOf(const fs::path& path)
{
    std::uint32_t permissions = 0;
    return linkKindOf(path, permissions);
}

EntryKind linkKindOf(const fs::path& path, std::uint32_t& permissions)
{
    struct stat info {};
    if (atPath(path, [&](int folder, const char* name) {
            return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW);
        }) != 0) {
        return EntryKind::none;
    }
    permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
    return kindOfMode(info.st_mode);
}

std::optional<Identity> identityOf(const fs::path& path)
{
    struct stat info {};
    if (atPath(path, [&](int folder, const char* name) { return ::fstatat(folder, name, &info, 0); }) != 0) {
        return std::nullopt;
    }
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

namespace {

// `info` needs no clearing first: a call that succeeds writes all of it, the kernel's and the C
// library's fallback alike, and a failed one leaves nothing that is read.
int versionStatx(int folder, const char* name, struct statx& info, int flags = 0)
{
    const unsigned wanted = STATX_BASIC_STATS | STATX_BTIME;
    return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT | flags, wanted, &info);
}

Version versionFrom(const struct statx& info)
{
    auto nanoseconds = [](const struct statx_timestamp& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    Version version{{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino},
                    static_cast<std::int64_t>(info.stx_size),
                    nanoseconds(info.stx_mtime),
                    nanoseconds(info.stx_ctime),
                    std::nullopt};
    if (info.stx_mask & STATX_BTIME) {
        version.btime = nanoseconds(info.stx_btime);
    }
    return version;
}

} // namespace

std::optional<Version> versionOf(const fs::path& path)
{
    EntryKind kind;
    return versionOf(path, kind);
}

std::optional<Version> versionOf(const fs::path& path, EntryKind& kind)
{
    struct statx info;
    if (atPath(path, [&](int folder, const char* name) { return versionStatx(folder, name, info); }) != 0) {
        kind = EntryKind::none;
        return std::nullopt;
    }
    kind = kindOfMode(info.stx_mode);
    return versionFrom(info);
}

OpenFolder::~OpenFolder()
{
    close();
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
{
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

std::error_code OpenFolder::open(fs::path path)
{
    close();
    Fd folder = openAt(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (!folder.valid()) {
        return lastError();
    }
    m_fd = folder.release();
    m_path = std::move(path);
    return {};
}

void OpenFolder::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path.clear();
}

bool OpenFolder::isOpen() const
{
    return m_fd >= 0;
}

std::error_code renameNoReplace(const OpenFolder& from, EntryName fromName, const OpenFolder& to, EntryName toName)
{
    if (!from.isOpen() || !to.isOpen()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    if (renameNoReplaceAt(from.handle(), fromName, to.handle(), toName) != 0) {
        return lastError();
    }
    return {};
}

std::optional<Version> versionOf(const OpenFolder& folder, EntryName name, EntryKind& kind)
{
    struct statx info;
    if (!folder.isOpen() || versionStatx(folder.handle(), name, info) != 0) {
        kind = EntryKind::none;
        return std::nullopt;
    }
    kind = kindOfMode(info.stx_mode);
    return versionFrom(info);
}

std::error_code createDirectories(const fs::path& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec == std::errc::filename_too_long) {
        // Create the missing folders one handle at a time.
        ec.clear();
        fs::path reached = path.root_path();
        for (const auto& component : path.relative_path()) {
            reached /= component;
            const int made =
                atPath(reached, [](int folder, const char* name) { return ::mkdirat(folder, name, 0777); });
            if (made != 0 && errno != EEXIST) {
                return lastError();
            }
        }
    }
    if (!ec && kindOf(path) != EntryKind::directory) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    return ec;
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to)
{
    const int renamed = atPath(from, [&](int fromFolder, const char* fromName) {
        return atPath(to, [&](int toFolder, const char* toName) {
            return renameNoReplaceAt(fromFolder, fromName, toFolder, toName);
        });
    });
    return renamed == 0 ? std::error_code() : lastError();
}

std::error_code renameReplace(const fs::path& from, const fs::path& to)
{
    if (renameAt(from, to, 0) != 0) {
        return lastError();
    }
    return {};
}

namespace {

// Where a copy goes: the path `to`, or the entry `name` of the open `folder` (at `folderPath`),
// which the calls then name instead of the whole path; that path is made only where one is needed.
struct CopyTarget {
    const fs::path* to = nullptr;
    int folder = -1;
    const fs::path* folderPath = nullptr;
    const fs::path* name = nullptr;

    fs::path path() const { return to ? *to : *folderPath / *name; }
};

// A file with no name yet in the target's folder, where the system makes one (O_TMPFILE): it
// takes no entry in the folder until it is given its name, and a run killed before that leaves
// nothing behind. Invalid where the file system or the system cannot, or where the process could
// not give it a name afterwards (no /proc). It is made with the permission bits `mode` (as the
// umask leaves them): no one can open it before it has a name, and by then it is whole.
Fd createUnnamedIn(const CopyTarget& target, mode_t mode)
{
#ifdef O_TMPFILE
    static const bool namable = ::access("/proc/self/fd", X_OK) == 0;
    if (!namable) {
        return Fd();
    }
    if (target.folder >= 0) {
        return Fd(::openat(target.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    }
    if (const fs::path to = target.path(); to.has_parent_path()) {
        return openAt(to.parent_path(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    }
#else
    (void)target;
    (void)mode;
#endif
    return Fd();
}

// Gives the unnamed file open as `file` its name at the target; fails with EEXIST when something
// is there.
std::error_code nameUnnamedIn(int file, const CopyTarget& target)
{
    const int linked =
        target.folder >= 0
            ? linkUnnamed(file, target.folder, target.name->c_str())
            : atPath(target.path(), [&](int folder, const char* name) { return linkUnnamed(file, folder, name); });
    return linked == 0 ? std::error_code() : lastError();
}

std::error_code copyOpened(Fd in, const CopyTarget& target, bool replace, bool durable, const std::atomic<bool>* stop,
                           const fs::path& temporaryName, const std::function<void()>& onChunk,
                           std::optional<Version>* copied)
{
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) {
        return lastError();
    }
    if (!S_ISREG(info.st_mode)) {
        return std::make_error_code(std::errc::not_supported);
    }

    // A new file is written unnamed and named once whole; one that replaces another goes through
    // a temporary name, as only a rename puts it in the other's place in one step.
    fs::path temporary;
    Fd out = replace ? Fd() : createUnnamedIn(target, info.st_mode & 0777);
    const bool unnamed = out.valid();
    if (!unnamed) {
        temporary = temporaryName;
        out = temporary.empty() ? createTemporarySibling(target.path(), temporary)
                                : openAt(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (!out.valid()) {
        return lastError();
    }

    // A copy takes the file as it was when opened, which spares the call that finds its end; a
    // copy that replaces a move reads to the very end, since the original goes afterwards. An
    // empty size is read through, since some file systems report every file as empty.
    const off_t length = durable ? 0 : info.st_size;
    std::error_code ec = std::make_error_code(std::errc::not_supported);
    if (looksSparse(info)) {
        ec = copySparse(in.get(), out.get(), length, stop, onChunk);
    }
    if (ec == std::errc::not_supported) {
        ec = copyContents(in.get(), out.get(), length, stop, onChunk);
    }
    // A file written to meanwhile may have been copied half old and half new: no such copy stays.
    struct stat after {};
    if (!ec && ::fstat(in.get(), &after) != 0) {
        ec = lastError();
    }
    if (!ec && (after.st_size != info.st_size || after.st_mtim.tv_sec != info.st_mtim.tv_sec ||
                after.st_mtim.tv_nsec != info.st_mtim.tv_nsec || after.st_ctim.tv_sec != info.st_ctim.tv_sec ||
                after.st_ctim.tv_nsec != info.st_ctim.tv_nsec)) {
        ec = make_error_code(EngineErrc::changedWhileCopied);
    }
    if (!ec) {
        ec = copyOwnershipAndMode(out.get(), info);
    }
    if (!ec) {
        ec = copyExtendedAttributes(in.get(), out.get());
    }
    if (!ec) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::futimens(out.get(), times) != 0) {
            ec = lastError();
        }
    }
    if (!ec && durable && ::fsync(out.get()) != 0) {
        ec = lastError();
    }
    if (unnamed) {
        // An unnamed file that is never named goes with its last descriptor.
        bool named = false;
        if (!ec) {
            ec = nameUnnamedIn(out.get(), target);
            named = !ec;
        }
        if (named && copied) {
            // The copy as it stands named: the naming changed its change time.
            struct statx made {};
            if (versionStatx(out.get(), "", made, AT_EMPTY_PATH) == 0) {
                *copied = versionFrom(made);
            }
        }
        if (auto closed = out.close(); closed && !ec) {
            ec = closed;
        }
        if (ec && named) {
            removeFile(target.path()); // no copy stays that its writing may have failed
        }
        return ec;
    }
    if (auto closed = out.close(); closed && !ec) {
        ec = closed;
    }
    const fs::path to = target.path();
    if (!ec) {
        ec = replace ? renameReplace(temporary, to) : renameNoReplace(temporary, to);
    }
    if (ec) {
        removeFile(temporary);
    } else if (copied) {
        *copied = versionOf(to);
    }
    return ec;
}

} // namespace

std::error_code copyFile(const fs::path& from, const fs::path& to, bool replace, bool durable,
                         const std::atomic<bool>* stop, const fs::path& temporaryName,
                         const std::function<void()>& onChunk)
{
    Fd in = openAt(from, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (!in.valid()) {
        return lastError();
    }
    return copyOpened(std::move(in), {&to}, replace, durable, stop, temporaryName, onChunk, nullptr);
}

std::error_code copyFile(const OpenFolder& from, const fs::path& fromName, const OpenFolder& to, const fs::path& toName,
                         const std::atomic<bool>* stop, const fs::path& temporaryName,
                         const std::function<void()>& onChunk, std::optional<Version>& copied)
{
    copied.reset();
    if (!from.isOpen() || !to.isOpen()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    Fd in(::openat(from.handle(), fromName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid()) {
        return lastError();
    }
    return copyOpened(std::move(in), {nullptr, to.handle(), &to.path(), &toName}, /*replace=*/false, /*durable=*/false,
                      stop, temporaryName, onChunk, &copied);
}

std::error_code removeFile(const fs::path& path)
{
    if (atPath(path, [](int folder, const char* name) { return ::unlinkat(folder, name, 0); }) != 0) {
        return lastError();
    }
    return {};
}

std::error_code removeEmptyDirectory(const fs::path& path)
{
    if (atPath(path, [](int folder, const char* name) { return ::unlinkat(folder, name, AT_REMOVEDIR); }) != 0) {
        return lastError();
    }
    return {};
}

std::error_code removeEmptyDirectory(const PathText& path)
{
    if (::unlinkat(AT_FDCWD, path.c_str(), AT_REMOVEDIR) == 0) {
        return {};
    }
    return errno == ENAMETOOLONG ? removeEmptyDirectory(fs::path(path)) : lastError();
}

namespace {

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Opens the folder `name` inside the open folder `parent` to read its entries; through a link
// only when `followLink` allows it.
Fd openFolderToList(int parent, const char* name, bool followLink = false)
{
    return Fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

// openFolderToList as a DIR stream, for the callers that read a folder once.
DIR* openListing(int parent, const char* name)
{
    Fd folder = openFolderToList(parent, name);
    if (!folder.valid()) {
        return nullptr;
    }
    DIR* listing = ::fdopendir(folder.get());
    if (listing) {
        folder.release(); // the stream owns it now
    }
    return listing;
}

// Deletes the entry `name` of the open folder `parent`, a folder with all it holds.
std::error_code removeTreeAt(int parent, const char* name)
{
    DIR* listing = openListing(parent, name);
    if (!listing) {
        if (errno == ENOTDIR || errno == ELOOP) {
            return ::unlinkat(parent, name, 0) == 0 ? std::error_code() : lastError();
        }
        return lastError();
    }
    std::error_code first;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0 && !first) {
                first = lastError();
            }
            break;
        }
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        std::error_code ec;
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
            ec = removeTreeAt(::dirfd(listing), entry->d_name);
        } else if (::unlinkat(::dirfd(listing), entry->d_name, 0) != 0) {
            ec = lastError();
        }
        if (ec && !first) {
            first = ec;
        }
    }
    ::closedir(listing);
    if (::unlinkat(parent, name, AT_REMOVEDIR) != 0 && !first) {
        first = lastError();
    }
    return first;
}

} // namespace

std::error_code removeAll(const fs::path& path)
{
    if (linkKindOf(path) == EntryKind::none) {
        return {};
    }
    std::error_code ec;
    atPath(path, [&](int folder, const char* name) {
        ec = removeTreeAt(folder, name);
        errno = ec.value();
        return ec ? -1 : 0;
    });
    return ec;
}

bool hasEntries(const fs::path& folder, std::error_code& ec)
{
    ec.clear();
    DIR* listing = nullptr;
    atPath(folder, [&](int parent, const char* name) {
        listing = openListing(parent, name);
        return listing ? 0 : -1;
    });
    if (!listing) {
        ec = lastError();
        return false;
    }
    bool found = false;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0) {
                ec = lastError();
            }
            break;
        }
        if (!isDotOrDotDot(entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

std::error_code readFile(const fs::path& path, std::string& contents)
{
    contents.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return lastError();
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        contents.append(buffer, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::make_error_code(std::errc::io_error);
    }
    return {};
}

std::error_code readFilePart(const fs::path& path, std::int64_t offset, std::size_t length, std::string& contents)
{
    contents.clear();
    Fd file = openAt(path, O_RDONLY | O_CLOEXEC);
    if (!file.valid()) {
        return lastError();
    }
    if (offset < 0) {
        struct stat info {};
        if (::fstat(file.get(), &info) != 0) {
            return lastError();
        }
        offset = std::max<std::int64_t>(0, static_cast<std::int64_t>(info.st_size) + offset);
    }
    contents.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(file.get(), contents.data() + done, length - done, offset + off_t(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            contents.clear();
            return lastError();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    return {};
}

std::error_code writeFileAtomically(const fs::path& path, const std::string& contents)
{
    fs::path temporary;
    Fd out = createTemporarySibling(path, temporary);
    if (!out.valid()) {
        return lastError();
    }
    std::error_code ec = writeAll(out.get(), contents);
    if (!ec && ::fsync(out.get()) != 0) {
        ec = lastError();
    }
    if (auto closed = out.close(); closed && !ec) {
        ec = closed;
    }
    if (!ec) {
        ec = renameReplace(temporary, path);
    }
    if (ec) {
        removeFile(temporary);
    }
    return ec;
}

namespace {

Stamp stampFrom(const struct stat& info)
{
    return Stamp{static_cast<std::int64_t>(info.st_size), static_cast<std::uint32_t>(info.st_mode & 07777),
                 static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

} // namespace

std::optional<Stamp> stampOf(const fs::path& path)
{
    struct stat info {};
    if (atPath(path, [&](int folder, const char* name) {
            return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW);
        }) != 0) {
        return std::nullopt;
    }
    return stampFrom(info);
}

LockedAppendFile::~LockedAppendFile()
{
    close();
}

std::error_code LockedAppendFile::create(const fs::path& path, AppendStyle style)
{
    close();
    m_mapping = style == AppendStyle::manySmall;
    // A mapping that is written needs the file open for reading too.
    const int access = m_mapping ? O_RDWR : O_WRONLY | O_APPEND;
    m_fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        return lastError();
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const auto ec = lastError();
        close();
        ::unlink(path.c_str());
        return ec;
    }
    return {};
}

std::error_code LockedAppendFile::append(std::string_view text)
{
    while (m_mapping && !text.empty()) {
        if (!m_stretch || m_stretchUsed == appendReserve) {
            if (auto ec = nextStretch()) {
                return ec;
            }
            if (!m_mapping) {
                break;
            }
        }
        const std::size_t part = std::min(text.size(), appendReserve - m_stretchUsed);
        std::memcpy(m_stretch + m_stretchUsed, text.data(), part);
        m_stretchUsed += part;
        m_length += part;
        text.remove_prefix(part);
    }
    if (text.empty()) {
        return {};
    }
    if (const std::error_code ec = writeAll(m_fd, text)) {
        return ec;
    }
    m_length += text.size();
    return {};
}

// Maps the stretch of the file after the one filled, reserved on the disk first: a store to a
// mapped page the file system has no room for would kill the process instead of failing.
std::error_code LockedAppendFile::nextStretch()
{
    if (m_stretch) {
        ::munmap(m_stretch, appendReserve);
        m_stretch = nullptr;
    }
    const auto offset = static_cast<off_t>(m_length);
    if (::fallocate(m_fd, 0, offset, static_cast<off_t>(appendReserve)) != 0) {
        return stopMapping(); // no room, or no way to reserve it: each append is written, and fails if it must
    }
    void* stretch = ::mmap(nullptr, appendReserve, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, offset);
    if (stretch == MAP_FAILED) {
        return stopMapping();
    }
    m_stretch = static_cast<char*>(stretch);
    m_stretchUsed = 0;
    return {};
}

// Goes on with a system call for each append, from where the appends got to.
std::error_code LockedAppendFile::stopMapping()
{
    m_mapping = false;
    if (m_stretch) {
        ::munmap(m_stretch, appendReserve);
        m_stretch = nullptr;
    }
    if (::ftruncate(m_fd, static_cast<off_t>(m_length)) != 0 ||
        ::lseek(m_fd, static_cast<off_t>(m_length), SEEK_SET) < 0) {
        return lastError();
    }
    return {};
}

std::error_code LockedAppendFile::sync()
{
    // The mapped stretch is part of the file's cache, which this flushes along with the rest.
    if (::fdatasync(m_fd) != 0) {
        return lastError();
    }
    return {};
}

void LockedAppendFile::close()
{
    if (m_fd >= 0) {
        if (m_mapping) {
            stopMapping(); // the file ends where the appends did
        }
        ::close(m_fd);
    }
    m_fd = -1;
    m_mapping = false;
    m_length = 0;
}

bool isLockedForAppend(const fs::path& path)
{
    const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.valid()) {
        return false;
    }
    if (::flock(file.get(), LOCK_SH | LOCK_NB) == 0) {
        return false; // released again when the handle closes
    }
    return errno == EWOULDBLOCK;
}

namespace {

// Reads the type the directory listing already carries, asking the disk only when it does not.
EntryKind kindOfDirent(int folderFd, unsigned char type, const char* name)
{
    switch (type) {
    case DT_REG:
        return EntryKind::file;
    case DT_DIR:
        return EntryKind::directory;
    case DT_LNK:
        return EntryKind::symlink;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::other;
    }
    struct stat info {};
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryKind::none;
    }
    return kindOfMode(info.st_mode);
}

// A folder being walked: its entries come straight from getdents64 into a buffer of the walk's,
// which spares every folder the checks and the buffer of a DIR stream (three calls and an
// allocation a folder, on trees of many small folders).
class ListedFolder {
public:
    static constexpr std::size_t bufferSize = 32 * 1024;

    ListedFolder(Fd folder, PathText folderPath, char* buffer)
        : path(std::move(folderPath))
        , m_folder(std::move(folder))
        , m_buffer(buffer)
    {
    }

    PathText path;

    int handle() const { return m_folder.get(); }

    /// The next entry, or nullptr at the end of the folder or when it cannot be read (then errno
    /// says why; it is 0 at the end).
    const struct dirent64* next()
    {
        if (m_at == m_end) {
            const ssize_t got = ::getdents64(m_folder.get(), m_buffer, bufferSize);
            if (got == 0) {
                errno = 0;
            }
            if (got <= 0) {
                return nullptr;
            }
            m_at = 0;
            m_end = static_cast<std::size_t>(got);
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer + m_at);
        m_at += entry->d_reclen;
        return entry;
    }

private:
    Fd m_folder;
    char* m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

// `folder`'s path, a separator and `name`, into `path`, whose room is used again entry by entry.
void join(PathText& path, const PathText& folder, const char* name)
{
    path.assign(folder);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
}

} // namespace

void walkTree(const fs::path& root, const std::function<bool(const WalkEntry&)>& visit, const WalkErrorHandler& onError)
{
    auto report = [&](const PathText& folder) {
        const std::error_code ec = lastError();
        if (onError) {
            onError(fs::path(folder), ec);
        }
    };
    std::vector<ListedFolder> stack;
    // One buffer for each depth, used again by every folder listed at it.
    std::vector<std::unique_ptr<char[]>> buffers;
    const auto listed = [&](Fd folder, PathText path) {
        if (buffers.size() == stack.size()) {
            buffers.push_back(std::make_unique<char[]>(ListedFolder::bufferSize));
        }
        stack.emplace_back(std::move(folder), std::move(path), buffers[stack.size()].get());
    };
    Fd top;
    atPath(root, [&](int parent, const char* name) {
        top = openFolderToList(parent, name, /*followLink=*/true); // the root may be reached through a link
        return top.valid() ? 0 : -1;
    });
    if (top.valid()) {
        listed(std::move(top), root.native());
    } else {
        report(root.native());
    }
    PathText path;
    while (!stack.empty()) {
        const struct dirent64* entry = stack.back().next();
        if (!entry) {
            // The end of the folder, or the rest of it cannot be read: go on with its parent.
            if (errno != 0) {
                report(stack.back().path);
            }
            stack.pop_back();
            continue;
        }
        const char* name = entry->d_name;
        if (isDotOrDotDot(name)) {
            continue;
        }
        const int folderHandle = stack.back().handle();
        const EntryKind kind = kindOfDirent(folderHandle, entry->d_type, name);
        join(path, stack.back().path, name);
        const bool descend = visit(WalkEntry{path, path.size() - std::strlen(name), kind, folderHandle});
        if (kind == EntryKind::directory && descend) {
            // Opened relative to its parent's handle: no path length limit, and no link followed.
            if (Fd child = openFolderToList(folderHandle, name); child.valid()) {
                listed(std::move(child), path);
            } else {
                report(path);
            }
        }
    }
}

std::int64_t sizeOf(const WalkEntry& entry)
{
    struct stat info {};
    if (::fstatat(entry.folderHandle, entry.path.c_str() + entry.nameOffset, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

std::optional<Stamp> stampOf(const WalkEntry& entry)
{
    struct stat info {};
    if (::fstatat(entry.folderHandle, entry.path.c_str() + entry.nameOffset, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return stampFrom(info);
}

std::optional<Identity> identityOf(const WalkEntry& entry)
{
    struct stat info {};
    if (::fstatat(entry.folderHandle, entry.path.c_str() + entry.nameOffset, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace quillmere::fileops

// --- Undo: folders made again as the run found them ----------------------------------------------

namespace quillmere::fileops {

std::error_code createDirectoryWithMode(const fs::path& path, std::uint32_t mode)
{
    // Made with the bits asked for, which the umask or a default ACL may narrow but never widen:
    // it is never more open than asked. Mostly it then has them all, which one look tells; where
    // not (a narrower umask, bits mkdir does not set), they are set on the folder made.
    const auto bits = static_cast<mode_t>(mode & 07777);
    if (atPath(path, [&](int folder, const char* name) { return ::mkdirat(folder, name, bits & 01777); }) != 0) {
        return lastError();
    }
    struct stat info {};
    if (atPath(path, [&](int folder,
                         const char* name) { return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW); }) == 0 &&
        S_ISDIR(info.st_mode) && (info.st_mode & 07777) == bits) {
        return {};
    }
    const Fd made = openAt(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!made.valid() || ::fchmod(made.get(), static_cast<mode_t>(mode & 07777)) != 0) {
        return lastError();
    }
    return {};
}

std::error_code setFolderPermissions(const fs::path& path, std::uint32_t mode)
{
    const Fd folder = openAt(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!folder.valid() || ::fchmod(folder.get(), static_cast<mode_t>(mode & 07777)) != 0) {
        return lastError();
    }
    return {};
}

std::optional<std::uint32_t> permissionsOf(const fs::path& path)
{
    struct stat info {};
    if (atPath(path, [&](int folder, const char* name) { return ::fstatat(folder, name, &info, 0); }) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(info.st_mode & 07777);
}

std::error_code setModificationTime(const fs::path& path, std::int64_t nanoseconds)
{
    constexpr std::int64_t perSecond = 1'000'000'000;
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(nanoseconds / perSecond);
    times[1].tv_nsec = static_cast<long>(nanoseconds % perSecond);
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += perSecond;
    }
    if (atPath(path, [&](int folder, const char* name) {
            return ::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW);
        }) != 0) {
        return lastError();
    }
    return {};
}

bool isTheUsersAlone(const fs::path& path, EntryKind kind)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || kindOfMode(info.st_mode) != kind) {
        return false;
    }
    return info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<fs::path> accountHomeFolder()
{
    if (const struct passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
        return fs::path(user->pw_dir);
    }
    return std::nullopt;
}

std::string userNumberText()
{
    return std::to_string(::getuid());
}

} // namespace quillmere::fileops
