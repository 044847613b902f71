/*
 * Carries out the engine's file-system work: finding out what a path is, making and removing
 * folders, renaming, copying, reading and writing whole files, and walking a tree. On POSIX, a
 * copy or a whole-file write fills a temporary file beside its target, and a final rename gives it
 * the target's name, so the target never shows up half written. Operations report failure as
 * std::error_code; the queries answer EntryKind::none or -1 instead. walkTree passes its visitor
 * entries tied to a folder handle it holds open, and sizeOf relies on that handle, so on POSIX
 * sizes have to be asked for during the visit.
 */
#include "file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace quillmere::fileops {
namespace {

// Reads errno, so call it straight after the failing call: even a close() in between could
// overwrite the value. The generic category lets callers compare the result with std::errc.
std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// A status that could not be read (file_type::none) gives the same answer as a missing entry, so
// EntryKind::none does not prove that the path is free.
EntryKind kindFrom(fs::file_type type)
{
    switch (type) {
    case fs::file_type::not_found:
    case fs::file_type::none: return EntryKind::none;
    case fs::file_type::regular: return EntryKind::file;
    case fs::file_type::directory: return EntryKind::directory;
    case fs::file_type::symlink: return EntryKind::symlink;
    default: return EntryKind::other;
    }
}

// A name for a temporary file beside `target` that no one else will pick.
fs::path temporarySibling(const fs::path& target)
{
    // One generator per thread, seeded once, so concurrent calls share no state and need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".quillmere-";
    for (int i = 0; i < 12; ++i)
        name += digits[random() % 36];
    name += ".part";
    // Staying in the target's own folder keeps the later rename within one file system, where it
    // needs no copying.
    return target.parent_path() / name;
}

#ifndef _WIN32

int renameNoReplaceSyscall(const char* from, const char* to)
{
#ifdef SYS_renameat2
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */));
#else
    // Where the system call is not defined, ENOSYS sends renameNoReplace to its check-then-rename
    // path.
    errno = ENOSYS;
    return -1;
#endif
}

// Copies from the current position of `in` until read() returns 0, and leaves both descriptors
// open for the caller to close. A call interrupted by a signal is repeated.
std::error_code copyContents(int in, int out)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            return {};
        // write() may take less than it was given: with 1000 bytes read and 600 written, the next
        // round writes the remaining 400 from offset 600.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            done += put;
        }
    }
}

#endif

} // namespace

// Follows links: a link to a folder is a directory here, and a link whose target is gone is
// EntryKind::none.
EntryKind kindOf(const fs::path& path)
{
    std::error_code ec;
    return kindFrom(fs::status(path, ec).type());
}

// Judges the entry itself, so a link is a symlink even when its target is gone. Use this one to
// learn whether a name is taken.
EntryKind linkKindOf(const fs::path& path)
{
    std::error_code ec;
    return kindFrom(fs::symlink_status(path, ec).type());
}

std::error_code createDirectories(const fs::path& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!ec && kindOf(path) != EntryKind::directory)
        ec = std::make_error_code(std::errc::not_a_directory);
    return ec;
}

// Climbs to the nearest existing folder, then creates downwards. With only /a present, /a/b/c
// recurses through /a/b to /a, then makes b and c. Only folders made here get owner-only
// permissions; existing ones keep theirs.
std::error_code createPrivateDirectories(const fs::path& path)
{
    if (kindOf(path) == EntryKind::directory)
        return {};
    // The root is its own parent, so without the second test the recursion would not end there.
    if (path.has_parent_path() && path.parent_path() != path) {
        if (auto ec = createPrivateDirectories(path.parent_path()))
            return ec;
    }
    std::error_code ec;
    fs::create_directory(path, ec);
    if (ec)
        return ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return ec;
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    // MoveFileEx without MOVEFILE_REPLACE_EXISTING never replaces.
    std::error_code ec;
    if (linkKindOf(to) != EntryKind::none)
        return std::make_error_code(std::errc::file_exists);
    fs::rename(from, to, ec);
    return ec;
#else
    if (renameNoReplaceSyscall(from.c_str(), to.c_str()) == 0)
        return {};
    // These three codes mean that the kernel or file system lacks the operation. Others, such as
    // EEXIST or EXDEV, are real answers and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return lastError();
    // The file system cannot rename without replacing: check, then rename.
    if (linkKindOf(to) != EntryKind::none)
        return std::make_error_code(std::errc::file_exists);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastError();
    return {};
#endif
}

std::error_code renameReplace(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

// On POSIX the order matters: contents, mode, times, optional sync, close, then the rename that
// makes the copy visible. After the first error the remaining steps are skipped and the temporary
// file is deleted. Without `replace`, a taken target is noticed only by that last rename, after
// the data has been copied.
std::error_code copyFile(const fs::path& from, const fs::path& to, bool replace, bool durable)
{
#ifdef _WIN32
    (void)durable;
    std::error_code ec;
    const auto options = replace ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    fs::copy_file(from, to, options, ec);
    return ec;
#else
    // O_NOFOLLOW makes a link at `from` fail instead of copying what it points to.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return lastError();
    struct stat info {};
    // Asking the open descriptor rather than the path ensures that kind, mode and times belong to
    // the very file being read.
    if (::fstat(in, &info) != 0) {
        const auto ec = lastError();
        ::close(in);
        return ec;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(in);
        return std::make_error_code(std::errc::not_supported);
    }

    fs::path temporary;
    int out = -1;
    // Only a name that already exists is worth another try; any other error would come back with
    // the next name too.
    for (int attempt = 0; attempt < 8 && out < 0; ++attempt) {
        temporary = temporarySibling(to);
        // O_EXCL guarantees a new file, and mode 0600 keeps the contents private until the
        // source's mode is applied.
        out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const auto ec = lastError();
        ::close(in);
        return ec;
    }

    std::error_code ec = copyContents(in, out);
    ::close(in);
    // The mask drops the file-type bits: 0100644 becomes 0644. This follows the writing because a
    // write can clear the set-user-ID and set-group-ID bits.
    if (!ec && ::fchmod(out, info.st_mode & 07777) != 0)
        ec = lastError();
    if (!ec) {
        // Set after the last write, which would otherwise move the modification time to now.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::futimens(out, times) != 0)
            ec = lastError();
    }
    if (!ec && durable && ::fsync(out) != 0)
        ec = lastError();
    // close() can still report a failed write, so it counts as an error, but it must not hide an
    // earlier one.
    if (::close(out) != 0 && !ec)
        ec = lastError();
    if (!ec)
        ec = replace ? renameReplace(temporary, to) : renameNoReplace(temporary, to);
    if (ec)
        ::unlink(temporary.c_str());
    return ec;
#endif
}

std::error_code removeFile(const fs::path& path)
{
#ifdef _WIN32
    std::error_code ec;
    fs::remove(path, ec);
    return ec;
#else
    if (::unlink(path.c_str()) != 0)
        return lastError();
    return {};
#endif
}

std::error_code removeEmptyDirectory(const fs::path& path)
{
#ifdef _WIN32
    std::error_code ec;
    // fs::remove returns false without an error when nothing is there; this turns that into the
    // error rmdir gives on POSIX.
    if (!fs::remove(path, ec) && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return ec;
#else
    if (::rmdir(path.c_str()) != 0)
        return lastError();
    return {};
#endif
}

std::error_code removeAll(const fs::path& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    return ec;
}

// False means either an empty folder or one that could not be listed; only `ec` tells them apart.
bool hasEntries(const fs::path& folder, std::error_code& ec)
{
    ec.clear();
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    return it != fs::directory_iterator();
}

// Replaces whatever `contents` held. After a read error it keeps the part read so far, so check
// the result before using it.
std::error_code readFile(const fs::path& path, std::string& contents)
{
    contents.clear();
#ifdef _WIN32
    FILE* file = _wfopen(path.c_str(), L"rb");
#else
    FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file)
        return lastError();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, got);
    // fread returns 0 at the end and on failure alike; the stream's error flag decides, and has to
    // be read before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::make_error_code(std::errc::io_error);
    return {};
}

// Replaces the file as a whole: a failure before the rename leaves the old contents untouched. On
// POSIX the new file has the temporary file's owner-only mode, whatever mode the old one had.
std::error_code writeFileAtomically(const fs::path& path, const std::string& contents)
{
#ifdef _WIN32
    const fs::path temporary = temporarySibling(path);
    FILE* file = _wfopen(temporary.c_str(), L"wb");
    if (!file)
        return lastError();
    const bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // fclose stands first in the condition so that the file is closed even when the write fell
    // short.
    if (std::fclose(file) != 0 || !ok) {
        fs::remove(temporary);
        return std::make_error_code(std::errc::io_error);
    }
    auto ec = renameReplace(temporary, path);
    if (ec)
        fs::remove(temporary);
    return ec;
#else
    fs::path temporary;
    int out = -1;
    for (int attempt = 0; attempt < 8 && out < 0; ++attempt) {
        temporary = temporarySibling(path);
        out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0)
        return lastError();
    std::error_code ec;
    for (size_t done = 0; done < contents.size() && !ec;) {
        const ssize_t put = ::write(out, contents.data() + done, contents.size() - done);
        if (put < 0) {
            // An interrupted write leaves `ec` clear, so the loop tries again; any other error
            // sets it and ends the loop.
            if (errno != EINTR)
                ec = lastError();
            continue;
        }
        done += static_cast<size_t>(put);
    }
    // The data is forced to disk before the rename, so that after a crash the name does not lead
    // to contents that were never stored.
    if (!ec && ::fsync(out) != 0)
        ec = lastError();
    if (::close(out) != 0 && !ec)
        ec = lastError();
    if (!ec)
        ec = renameReplace(temporary, path);
    if (ec)
        ::unlink(temporary.c_str());
    return ec;
#endif
}

#ifndef _WIN32
namespace {

// Reads the type the directory listing already carries, asking the disk only when it does not.
EntryKind kindOfDirent(int folderFd, const struct dirent* entry)
{
    // Some file systems leave the type as DT_UNKNOWN; only then is the entry itself examined,
    // without following a link.
    switch (entry->d_type) {
    case DT_REG: return EntryKind::file;
    case DT_DIR: return EntryKind::directory;
    case DT_LNK: return EntryKind::symlink;
    case DT_UNKNOWN: break;
    default: return EntryKind::other;
    }
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::none;
    if (S_ISREG(info.st_mode)) return EntryKind::file;
    if (S_ISDIR(info.st_mode)) return EntryKind::directory;
    if (S_ISLNK(info.st_mode)) return EntryKind::symlink;
    return EntryKind::other;
}

// A folder being listed. walkTree closes the handle when it pops the folder; `path` is the prefix
// for the paths of its entries.
struct OpenFolder {
    DIR* handle;
    PathText path;
};

PathText joined(const PathText& folder, const char* name)
{
    PathText path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace

// Walks depth first with its own stack, holding one open handle per level. A folder is visited
// before its contents, and the visitor's answer decides whether it is entered. Links are reported
// but not entered, so they cannot lead the walk in circles. Folders that cannot be opened are
// passed over.
void walkTree(const fs::path& root, const std::function<bool(const WalkEntry&)>& visit)
{
    std::vector<OpenFolder> stack;
    if (DIR* handle = ::opendir(root.c_str()))
        stack.push_back({handle, root.native()});
    while (!stack.empty()) {
        errno = 0;
        const struct dirent* entry = ::readdir(stack.back().handle);
        if (!entry) {
            // The end of the folder, or the rest of it cannot be read: go on with its parent.
            ::closedir(stack.back().handle);
            stack.pop_back();
            continue;
        }
        const char* name = entry->d_name;
        // Skips "." and "..", which would lead the walk back into itself or out of the tree; names
        // such as ".a" or "..." pass.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        const int folderHandle = ::dirfd(stack.back().handle);
        const EntryKind kind = kindOfDirent(folderHandle, entry);
        PathText path = joined(stack.back().path, name);
        // The offset marks where the name starts: "/a/b.txt" has 8 characters and its name 5, so
        // it is 3. The path is moved onto the stack only after the visit has used it.
        const bool descend = visit(WalkEntry{path, path.size() - std::strlen(name), kind, folderHandle});
        if (kind == EntryKind::directory && descend) {
            if (DIR* child = ::opendir(path.c_str()))
                stack.push_back({child, std::move(path)});
        }
    }
}
#else
void walkTree(const fs::path& root, const std::function<bool(const WalkEntry&)>& visit)
{
    std::error_code ec;
    std::vector<fs::directory_iterator> stack;
    stack.emplace_back(root, ec);
    if (ec)
        return;
    while (!stack.empty()) {
        auto& it = stack.back();
        if (it == fs::directory_iterator()) {
            stack.pop_back();
            continue;
        }
        // Copied because advancing the iterator changes the entry it refers to. The advance comes
        // before the visit since the push_back below may relocate the stack and leave `it`
        // dangling.
        const fs::directory_entry entry = *it;
        it.increment(ec);
        if (ec) {
            // A listing that fails midway is treated as finished, so the next round pops it and
            // goes on with the parent.
            it = fs::directory_iterator();
            ec.clear();
        }
        std::error_code typeError;
        const EntryKind kind = kindFrom(entry.symlink_status(typeError).type());
        const PathText& path = entry.path().native();
        const std::size_t nameOffset = path.size() - entry.path().filename().native().size();
        const bool descend = visit(WalkEntry{path, nameOffset, kind, -1});
        if (kind == EntryKind::directory && descend) {
            fs::directory_iterator child(entry.path(), ec);
            if (ec) {
                ec.clear();
                continue;
            }
            stack.push_back(std::move(child));
        }
    }
}
#endif

std::int64_t sizeOf(const WalkEntry& entry)
{
#ifndef _WIN32
    struct stat info {};
    // Looks up the bare name relative to the open folder, which spares resolving the whole path
    // again. A link gives its own size, not its target's.
    if (::fstatat(entry.folderHandle, entry.path.c_str() + entry.nameOffset, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
#else
    std::error_code ec;
    const auto size = fs::file_size(fs::path(entry.path), ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
#endif
}

std::string describe(const std::error_code& ec)
{
    return ec.message();
}

} // namespace quillmere::fileops
