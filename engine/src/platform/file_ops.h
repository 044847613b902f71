#pragma once
// The engine's thin seam over the file system: every call that changes or inspects the disk on
// behalf of a run goes through here, returning an error code instead of throwing. On POSIX, paths
// longer than one system call takes are reached through handles of their folders.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quillmere::fileops {

namespace fs = std::filesystem;

/// Native text of a path; the walker and the hot loops work on these, sparing a path object per entry.
using PathText = fs::path::string_type;

/// What a type query finds at a path.
enum class EntryKind { none, file, directory, symlink, other };

/// The kind of entry at `path`, following links (a dangling link reads as none).
EntryKind kindOf(const fs::path& path);
/// The kind of entry at `path` itself, not following links.
EntryKind linkKindOf(const fs::path& path);
/// linkKindOf `path`, with the entry's own permission bits in `permissions` from the same look
/// (left as they are when nothing is there).
EntryKind linkKindOf(const fs::path& path, std::uint32_t& permissions);

/// Which file an entry is, whatever name reaches it.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
};

/// The identity of the entry at `path`, following links; nothing when it cannot be read.
std::optional<Identity> identityOf(const fs::path& path);

/// What shows that a file's content may have changed: which file it is, its size, and its
/// modification and change times (nanoseconds since the epoch), and its birth time where the file
/// system keeps one (a file made later under a freed inode number has another).
struct Version {
    Identity identity;
    std::int64_t size = 0;
    std::int64_t mtime = 0;
    std::int64_t ctime = 0;
    std::optional<std::int64_t> btime;
    bool operator==(const Version&) const = default;
};

/// The version of the entry at `path` itself (a link is not followed); nothing when it cannot be read.
std::optional<Version> versionOf(const fs::path& path);
/// versionOf `path`, with the entry's kind in `kind` from the same look (none when it cannot be read).
std::optional<Version> versionOf(const fs::path& path, EntryKind& kind);

/// A folder held open, so that calls on an entry in it name the entry alone: the system then
/// does not walk the folder's whole path again for each of its files. It stays the folder it was
/// opened as, whatever is renamed later. On Windows it keeps the path, and calls join it.
class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    /// Opens the folder at `path` (a link to a folder is followed), letting go of the one held.
    /// Taken by value: a path made for the call moves in, its parts not copied one by one.
    std::error_code open(fs::path path);
    /// Lets go of the folder.
    void close();
    /// True while a folder is held.
    bool isOpen() const;
    /// The path the folder was opened by.
    const fs::path& path() const { return m_path; }

#ifndef _WIN32
    /// The descriptor the *at() calls take; -1 while no folder is held.
    int handle() const
    {
        return m_fd;
    }
#endif

private:
    fs::path m_path;
#ifndef _WIN32
    int m_fd = -1;
#endif
};

/// The folder of the last path asked about, held open: a run's files come folder by folder, so
/// most calls on them find their folder open already.
class RecentFolder {
public:
    /// The open folder holding the path `text` (its parent); nothing when that cannot be opened.
    const OpenFolder* holding(const PathText& text);
    /// holding for a path object.
    const OpenFolder* holding(const fs::path& path) { return holding(path.native()); }

private:
    OpenFolder m_folder;
};

/// The name of an entry of an open folder: a text ending in a zero, such as the end of a path's
/// own text (nameAtEndOf), so that naming a file makes no path object.
using EntryName = const fs::path::value_type*;
/// The last name of the path `text` (all of it when it has no separator), pointing into `text`.
EntryName nameAtEndOf(const PathText& text);

/// renameNoReplace of the entry `fromName` of `from` to `toName` in `to`: names, not paths.
std::error_code renameNoReplace(const OpenFolder& from, EntryName fromName, const OpenFolder& to, EntryName toName);
/// versionOf the entry `name` of `folder`.
std::optional<Version> versionOf(const OpenFolder& folder, EntryName name);
/// versionOf the entry `name` of `folder`, with its kind in `kind` (none when it cannot be read).
std::optional<Version> versionOf(const OpenFolder& folder, EntryName name, EntryKind& kind);

/// Creates the folder and its missing parents.
std::error_code createDirectories(const fs::path& path);
/// Creates the folder and its missing parents, the new ones readable by the owner only.
std::error_code createPrivateDirectories(const fs::path& path);

/// Renames a file; fails with file_exists when anything, even a dangling link, is at `to`.
std::error_code renameNoReplace(const fs::path& from, const fs::path& to);
/// Renames a file, atomically replacing a file or link at `to` (never writing through it).
std::error_code renameReplace(const fs::path& from, const fs::path& to);

/// Copies a file's content, permissions, modification time and extended attributes to `to`; the
/// owner and group too where the process may set them, else the setuid and setgid bits are
/// dropped. Holes of a sparse file stay holes where the system can tell them. A file written to
/// while it is copied fails with EngineErrc::changedWhileCopied and leaves no copy. The data is
/// written to a file beside `to` that has no name yet where the system can (else to the temporary
/// file `temporary`, or one of a fresh name) and named `to` once whole, so `to` never holds a
/// partial copy and a link at `to` is never followed. Without `replace`, anything at
/// `to` makes it fail. `durable` reads the original to its very end and flushes the data to disk
/// before the rename (needed before the original is deleted); otherwise the copy may stop at the
/// size the original had when it was opened. When `stop` turns true the copy is abandoned with
/// operation_canceled; `onChunk` is called after each chunk of data, for work that must not wait
/// for a long copy.
std::error_code copyFile(const fs::path& from, const fs::path& to, bool replace, bool durable,
                         const std::atomic<bool>* stop = nullptr, const fs::path& temporary = {},
                         const std::function<void()>& onChunk = {});

/// copyFile of the entry `fromName` of `from` to the new entry `toName` in `to` (never replacing
/// anything, never durable), naming entries, not paths; `copied` receives the copy's version.
std::error_code copyFile(const OpenFolder& from, const fs::path& fromName, const OpenFolder& to, const fs::path& toName,
                         const std::atomic<bool>* stop, const fs::path& temporary, const std::function<void()>& onChunk,
                         std::optional<Version>& copied);

/// A fresh name for the temporary file of a copy to `target`, beside it; copyFile takes it so a
/// caller can record the name before the copy starts.
fs::path temporarySiblingOf(const fs::path& target);

/// True when `path` has the form of the names temporarySiblingOf gives (".quillmere-….part").
bool isTemporarySiblingName(const fs::path& path);

/// Deletes a file (or a link itself).
std::error_code removeFile(const fs::path& path);
/// Deletes an empty folder.
std::error_code removeEmptyDirectory(const fs::path& path);
/// removeEmptyDirectory for a path's text: a sweep asks it of every folder of a run.
std::error_code removeEmptyDirectory(const PathText& path);
/// Deletes a folder with all it holds, never following links; reaches paths of any length.
std::error_code removeAll(const fs::path& path);

/// The entries directly in `folder` as full paths, in the order the system lists them; what was
/// read before an error stays in `entries`.
std::error_code listFolder(const fs::path& folder, std::vector<fs::path>& entries);
/// `path` made absolute with every link on it resolved; the entry must exist.
std::error_code resolvedPath(const fs::path& path, fs::path& resolved);
/// `path` made absolute with the links of the part of it that exists resolved.
std::error_code weaklyResolvedPath(const fs::path& path, fs::path& resolved);
/// The system's folder for temporary files.
std::error_code temporaryFolder(fs::path& folder);

/// True when the entry at `path` itself (a link is not followed) is of `kind` and belongs to the
/// user alone: theirs, and no one else may write to it. On Windows, where a folder of the user's
/// profile is private through the access list it inherits, the kind alone is checked.
bool isTheUsersAlone(const fs::path& path, EntryKind kind);
/// The home folder the system's account database gives the user; nothing where there is none.
std::optional<fs::path> accountHomeFolder();
/// The user's number as text ("1000"); empty on Windows, where a folder of the user's own is used.
std::string userNumberText();

/// True when the folder has at least one entry; errors are reported through `ec`.
bool hasEntries(const fs::path& folder, std::error_code& ec);

/// True when both files can be read and hold the same bytes; errors are reported through `ec`.
bool sameContents(const fs::path& a, const fs::path& b, std::error_code& ec);
/// The index of the first of `candidates` that holds the same bytes as `file`, reading `file` once
/// and each candidate at most once, side by side; a candidate that cannot be read holds other
/// bytes. Nothing when none does, or when `file` cannot be read (told through `ec`).
std::optional<std::size_t> firstWithSameContents(const fs::path& file, const std::vector<fs::path>& candidates,
                                                 std::error_code& ec);

/// Reads a whole file.
std::error_code readFile(const fs::path& path, std::string& contents);
/// Reads at most `length` bytes of a file from `offset`; a negative offset counts from the end
/// (and reads from the start when the file is shorter).
std::error_code readFilePart(const fs::path& path, std::int64_t offset, std::size_t length, std::string& contents);
/// Writes a whole file atomically: temporary file in the same folder, flushed, renamed into place.
/// The file is readable by the owner only.
std::error_code writeFileAtomically(const fs::path& path, const std::string& contents);

/// Size, permission bits and modification time of an entry.
struct Stamp {
    std::int64_t size = 0;
    std::uint32_t mode = 0; ///< permission bits only
    std::int64_t mtime = 0; ///< nanoseconds since the epoch
};

/// The stamp of the entry at `path` itself (a link is not followed); nothing when it cannot be read.
std::optional<Stamp> stampOf(const fs::path& path);

/// How a LockedAppendFile takes its appends.
enum class AppendStyle {
    writes,    ///< a system call each: for few, large appends
    manySmall, ///< copied into a stretch of the file mapped into memory, which the system reserved
               ///< on the disk first: no system call for most appends, and the same promise (the
               ///< text is in the system's hands at once, on the disk after sync). Until the file
               ///< is closed it may end in up to appendReserve zero bytes, which readers take for
               ///< a last line cut short. Where the system cannot (and on Windows), it takes writes.
};

/// The most zero bytes a file of AppendStyle::manySmall that was never closed ends in.
inline constexpr std::size_t appendReserve = std::size_t(1) << 20;

/// A file created new to be appended to: readable by the owner only, and locked while it is open
/// so others can tell it is in use (see isLockedForAppend).
class LockedAppendFile {
public:
    LockedAppendFile() = default;
    ~LockedAppendFile();
    LockedAppendFile(const LockedAppendFile&) = delete;
    LockedAppendFile& operator=(const LockedAppendFile&) = delete;

    /// Creates the file; fails when anything is at `path`.
    std::error_code create(const fs::path& path, AppendStyle style = AppendStyle::writes);
    /// Appends the text whole.
    std::error_code append(std::string_view text);
    /// Flushes what was appended to the disk.
    std::error_code sync();
    /// Closes the file, which releases the lock; the file then ends where the appends did.
    void close();

private:
#ifdef _WIN32
    void* m_handle = nullptr; ///< a Win32 HANDLE
#else
    std::error_code nextStretch();
    std::error_code stopMapping();

    int m_fd = -1;
    bool m_mapping = false;        ///< AppendStyle::manySmall, while the system allows it
    char* m_stretch = nullptr;     ///< the mapped stretch the next append goes to
    std::size_t m_stretchUsed = 0; ///< bytes of it appended
    std::size_t m_length = 0;      ///< bytes appended in all
#endif
};

/// True while a LockedAppendFile, in this process or another, holds the file at `path` open.
bool isLockedForAppend(const fs::path& path);

/// One entry met by walkTree.
struct WalkEntry {
    const PathText& path;   ///< the root's text, a separator and the path below it
    std::size_t nameOffset; ///< where the entry's own name starts in `path`
    EntryKind kind;         ///< the entry's own kind (links are not followed)
    int folderHandle;       ///< the open folder holding it (POSIX), -1 on Windows
};

/// Told of a folder that could not be read (wholly or in part) during a walk.
using WalkErrorHandler = std::function<void(const fs::path& folder, std::error_code ec)>;

/// Walks the tree below `root` depth first without following links, visiting every entry, a
/// folder's content right after the folder; paths of any length are reached through folder
/// handles. A folder that cannot be read is passed over after `onError` (when given) is told.
/// Return false from `visit` for a folder to not descend into it.
void walkTree(const fs::path& root, const std::function<bool(const WalkEntry&)>& visit,
              const WalkErrorHandler& onError = {});

/// The size of a file met by walkTree, or -1 when it cannot be read.
std::int64_t sizeOf(const WalkEntry& entry);

/// The stamp of an entry met by walkTree; nothing when it cannot be read.
std::optional<Stamp> stampOf(const WalkEntry& entry);

/// The identity of an entry met by walkTree (a link itself, not its target); nothing when it
/// cannot be read.
std::optional<Identity> identityOf(const WalkEntry& entry);

/// A human-readable description of an error.
std::string describe(const std::error_code& ec);

} // namespace quillmere::fileops

// --- Undo: folders made again as the run found them ----------------------------------------------

namespace quillmere::fileops {

/// Creates one folder, whose parent must exist, with exactly the permission bits `mode` whatever
/// the umask; fails with file_exists when anything is at `path`.
std::error_code createDirectoryWithMode(const fs::path& path, std::uint32_t mode);

/// Sets the permission bits of the folder at `path` itself (never through a link).
std::error_code setFolderPermissions(const fs::path& path, std::uint32_t mode);

/// The permission bits of the entry at `path`, following links; nothing when it cannot be read.
std::optional<std::uint32_t> permissionsOf(const fs::path& path);

/// Sets the modification time (nanoseconds since the epoch) of the entry at `path` itself, not
/// following a link; the access time stays.
std::error_code setModificationTime(const fs::path& path, std::int64_t nanoseconds);

} // namespace quillmere::fileops
