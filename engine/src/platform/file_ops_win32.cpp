/*
 * Carries out file operations through the Win32 API: naming, inspecting, copying, renaming,
 * deleting, reading, locking and walking. Functions that take an fs::path generally turn it into
 * an extended wide string first, then hand that string to internal helpers. Helpers leave failures
 * in the thread's last-error value until lastError turns them into a std::error_code, so no other
 * system call may come between a failure and that reading. New content is built under a temporary
 * name beside its target and renamed into place. Copying, deleting and walking share one
 * classification of attributes, which keeps links apart from real folders.
 */
#include "platform/file_ops_win32.h"
#include "platform/file_ops.h"
// The Windows side of the seam, on the Win32 API. Every path is handed to the system in its
// extended form (\\?\C:\…, \\?\UNC\…), so length limits and the system's rewriting of names
// (trailing dots and spaces, device names) do not apply; reparse points (links, junctions) are
// never followed where a file of the user's could be written or deleted through them.

#include "quillmere/windows_api.h"

#include "platform/engine_errors.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillmere::fileops {

// Several system codes fold into one portable condition, so callers can compare against std::errc.
// copyFile relies on this: its retry loop looks for file_exists, which stands for both
// ERROR_FILE_EXISTS and ERROR_ALREADY_EXISTS. A code without a case keeps its raw number in the
// system category.
std::error_code win32::errorFrom(unsigned long code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_NOT_SAME_DEVICE:
        return std::make_error_code(std::errc::cross_device_link);
    case ERROR_DIR_NOT_EMPTY:
        return std::make_error_code(std::errc::directory_not_empty);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::make_error_code(std::errc::filename_too_long);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return std::make_error_code(std::errc::invalid_argument);
    case ERROR_WRITE_PROTECT:
        return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_REQUEST_ABORTED:
    case ERROR_OPERATION_ABORTED:
        return std::make_error_code(std::errc::operation_canceled);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return std::make_error_code(std::errc::not_enough_memory);
    default:
        return {static_cast<int>(code), std::system_category()};
    }
}

namespace {

using win32::errorFrom;

// Must run directly after the failed call, since a later system call may overwrite the thread's
// value. In a return statement it is evaluated before local handles are closed, so their
// destructors cannot disturb the result.
std::error_code lastError()
{
    return errorFrom(::GetLastError());
}

// A handle closed on destruction.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() { close(); }
    // Copying is deleted and no move constructor is declared, so a function can return a Handle
    // only as a fresh temporary, which C++17 builds in place. A named local could not be returned.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept
    {
        // Without this test a self-move would close the handle and then keep nothing.
        if (this != &other) {
            close();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }

    HANDLE get() const { return m_handle; }
    // CreateFileW reports failure with INVALID_HANDLE_VALUE while other Win32 calls use null;
    // neither may reach CloseHandle.
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void close()
    {
        if (valid()) {
            ::CloseHandle(m_handle);
        }
        // Resetting makes a second close harmless, so a handle can be closed early and still be
        // destroyed later, as writeFileAtomically does.
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// A search handle of FindFirstFileExW, closed on destruction.
class Search {
public:
    // Kept apart from Handle because a search handle has to be released with FindClose, not
    // CloseHandle.
    explicit Search(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Search()
    {
        if (valid()) {
            ::FindClose(m_handle);
        }
    }
    Search(Search&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    // Move construction is enough for the stack of folders in walkTree, which only grows and
    // shrinks at its end. The moved-from object holds INVALID_HANDLE_VALUE and so closes nothing.
    Search& operator=(Search&&) = delete;
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// True for "X:\" or "X:/" at the start: a path that names its drive and starts at its root.
bool hasDriveRoot(const std::wstring& text)
{
    // The separator after the colon is required: "C:notes" is relative to the current folder of
    // drive C, and has to go through GetFullPathNameW instead.
    return text.size() >= 3 && ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z')) &&
           text[1] == L':' && isSeparator(text[2]);
}

// True when a component of the path is "." or "..", which only the system's rewriting resolves.
bool hasDotComponents(const std::wstring& text)
{
    // Splits at either kind of separator and compares whole components, so "a\..\b" matches while
    // "..a" and "a." do not. Doubled separators give empty components, which match nothing.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        const std::wstring_view component(text.data() + start, end - start);
        if (component == L"." || component == L"..") {
            return true;
        }
        // Steps past the separator. When the last component ends at the end of the text, start
        // becomes size + 1 and the loop stops.
        start = end + 1;
    }
    return false;
}

} // namespace

// Gives the form that the other functions pass to the system. On failure the result is empty and
// ec is set; on success ec is cleared, so callers need not reset it between calls.
std::wstring win32::extendedPath(const fs::path& path, std::error_code& ec)
{
    ec.clear();
    const std::wstring& text = path.native();
    if (text.empty()) {
        ec = std::make_error_code(std::errc::invalid_argument);
        return {};
    }
    // A path already in extended or device form is returned untouched, so converting twice is
    // harmless. writeFileAtomically depends on this when it passes its extended temporary name to
    // renameReplace.
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        return text;
    }
    std::wstring full;
    // An absolute path without dot components is taken literally, so "C:\a\notes." keeps its final
    // dot. Relative paths, paths such as "\a" that lack a drive, and paths with "." or ".." need
    // the system to resolve them first. The first two characters are left out of the dot test,
    // being the drive or the leading separators.
    if ((hasDriveRoot(text) || (text.size() > 2 && isSeparator(text[0]) && isSeparator(text[1]))) &&
        !hasDotComponents(text.substr(2))) {
        full = text;
    } else {
        // Called with no buffer, the function returns the size needed including the terminating
        // null; the second call returns the length without it. For "C:\ab" that is 6 and then 5.
        const DWORD needed = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
        if (needed == 0) {
            ec = lastError();
            return {};
        }
        full.resize(needed);
        const DWORD written = ::GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
        // A result as large as the buffer means the path did not fit, which can happen if the
        // current folder changes between the two calls. It is refused, as the buffer would not
        // hold a usable path.
        if (written == 0 || written >= needed) {
            ec = written == 0 ? lastError() : std::make_error_code(std::errc::filename_too_long);
            return {};
        }
        full.resize(written);
    }
    // The system does not translate forward slashes in an extended path, so they have to become
    // backslashes here.
    for (auto& c : full) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // A network path loses its two leading backslashes and gains the UNC prefix: "\\server\share"
    // becomes "\\?\UNC\server\share". Other paths just get the prefix in front of the drive
    // letter.
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

namespace {

using win32::extendedPath;

// Lets other programs keep reading, writing, renaming or deleting the file while it is open here,
// and lets this open succeed beside handles that already have such access.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an entry for reading its metadata; `followLink` decides whether a reparse point at the
// end of the path is followed or opened itself.
Handle openForInfo(const fs::path& path, bool followLink, DWORD access = FILE_READ_ATTRIBUTES)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        ::SetLastError(ERROR_INVALID_NAME);
        // The last error is set by hand because no system call has failed here; callers that
        // report through lastError then get invalid_argument instead of some stale code.
        return Handle();
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW would refuse to open a folder. The default
    // access asks for attributes only, which works even where another program has the file open
    // without sharing it.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return Handle(::CreateFileW(name.c_str(), access, shareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

// The reparse tag of the entry at the extended path `name`, 0 when it has none or cannot be read.
DWORD reparseTagOf(const std::wstring& name)
{
    // Find data is used because it carries the reparse tag in dwReserved0 without opening the
    // entry. That field has a meaning only when the reparse attribute is set, hence the test
    // before it is returned.
    WIN32_FIND_DATAW data{};
    const Search search(::FindFirstFileExW(name.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!search.valid() || !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return 0;
    }
    return data.dwReserved0;
}

// A link, a junction or a mount point: a reparse point that stands for another name. Other reparse
// points (cloud placeholders, deduplicated files) hold the entry's own data.
EntryKind kindOfAttributes(DWORD attributes, DWORD reparseTag)
{
    // The order of the tests matters: a link to a folder also carries the directory attribute and
    // would otherwise count as a folder to be entered. A file whose reparse point is no surrogate
    // falls through and is an ordinary file.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (IsReparseTagNameSurrogate(reparseTag)) {
            return EntryKind::symlink;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return EntryKind::other; // never entered: its content is not this folder's
        }
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
        return EntryKind::other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::directory : EntryKind::file;
}

// 100-nanosecond intervals from 1601 to 1970.
constexpr std::int64_t fileTimeEpochOffset = 116'444'736'000'000'000;

std::int64_t nanosecondsFrom(const FILETIME& time)
{
    // The two halves are joined as unsigned values so that the low half cannot spread a sign into
    // the high one. A time 10,000,000 ticks after the 1970 offset gives 1,000,000,000 nanoseconds,
    // one second.
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - fileTimeEpochOffset) * 100;
}

FILETIME fileTimeFrom(std::int64_t nanoseconds)
{
    // Rounded down to the 100 ns the file system keeps, also before 1970.
    std::int64_t ticks = nanoseconds / 100;
    // Integer division rounds towards zero, which is upwards for negative times. For -150 the
    // quotient is -1 and the remainder -50, so one more tick is taken off and the result is -2
    // ticks, or -200 nanoseconds.
    if (nanoseconds % 100 < 0) {
        ticks -= 1;
    }
    const auto value = static_cast<std::uint64_t>(ticks + fileTimeEpochOffset);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Permission bits as POSIX would show them: the read-only attribute takes the write bits away.
std::uint32_t modeFrom(DWORD attributes)
{
    // A folder gives 0777 and a file 0666; with the read-only attribute these become 0555 and
    // 0444.
    const std::uint32_t all = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0777 : 0666;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? (all & ~0222u) : all;
}

// Reads the entry's own attributes without opening it, so a link at the end of the path is
// described itself. An empty result means the entry is missing or could not be queried.
std::optional<Stamp> stampOfExtended(const std::wstring& name)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Folders report 0 because the system defines no size for them. For files a high half of 1 and
    // a low half of 5 make 4,294,967,301 bytes.
    const std::int64_t size =
        directory
            ? 0
            : static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return Stamp{size, modeFrom(data.dwFileAttributes), nanosecondsFrom(data.ftLastWriteTime)};
}

// Runs `call` on the file at `name`; a read-only file, which Windows will not delete or replace,
// has the attribute taken away for the call and given back when the call fails.
template <class Call>
BOOL withoutReadOnly(const std::wstring& name, Call&& call)
{
    // The call is first tried as things stand, so a writable file costs no extra work. It may run
    // a second time after the attribute is lifted, so it must be repeatable. It has to leave its
    // error in the last-error value, from which both the retry and the callers take the reason.
    if (call()) {
        return TRUE;
    }
    // Saved at once, since reading the attributes can overwrite it. Just the pairing of access
    // denied with a read-only entry leads to a retry; in other cases the first error is put back
    // for the caller.
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_READONLY)) {
        ::SetLastError(error);
        return FALSE;
    }
    if (!::SetFileAttributesW(name.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
        ::SetLastError(error);
        return FALSE;
    }
    if (call()) {
        return TRUE;
    }
    // Kept across the restoring call, so that the caller sees why the second try failed and not
    // the outcome of SetFileAttributesW.
    const DWORD again = ::GetLastError();
    ::SetFileAttributesW(name.c_str(), attributes);
    ::SetLastError(again);
    return FALSE;
}

// Removes a single file or link. A real folder is refused with is_a_directory; emptying folders is
// the work of removeTreeExtended.
std::error_code deleteExtended(const std::wstring& name)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastError();
    }
    // A link to a folder is itself a folder entry: it goes with RemoveDirectoryW, its target stays.
    const bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY && !folderLink) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    const BOOL done = withoutReadOnly(
        name, [&] { return folderLink ? ::RemoveDirectoryW(name.c_str()) : ::DeleteFileW(name.c_str()); });
    return done ? std::error_code() : lastError();
}

// With flags of 0 an existing target makes the move fail with file_exists, and a file bound for
// another volume fails with cross_device_link.
std::error_code moveExtended(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    // Never MOVEFILE_COPY_ALLOWED: a move across volumes is the caller's own complete copy first.
    if (!::MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return lastError();
    }
    return {};
}

std::error_code flushExtended(const std::wstring& name)
{
    // Flushing needs a handle open for writing, which a read-only file does not give.
    Handle file;
    withoutReadOnly(name, [&] {
        file = Handle(::CreateFileW(name.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        return file.valid() ? TRUE : FALSE;
    });
    if (!file.valid()) {
        return lastError();
    }
    return ::FlushFileBuffers(file.get()) ? std::error_code() : lastError();
}

// Handed to copyProgress through a void pointer. It lives on the stack of copyToNew, which is
// enough because CopyFileExW returns only when the copy has ended.
struct CopyProgress {
    // May be null, in which case the copy cannot be cancelled.
    const std::atomic<bool>* stop;
    // The pointer itself must not be null, but the function it points to may be empty.
    const std::function<void()>* onChunk;
};

DWORD CALLBACK copyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason, HANDLE,
                            HANDLE, LPVOID data)
{
    const auto& progress = *static_cast<const CopyProgress*>(data);
    // Looked at on each callback, so a request to stop takes effect between chunks and not at
    // once. The cancellation reaches the caller as ERROR_REQUEST_ABORTED, which errorFrom turns
    // into operation_canceled.
    if (progress.stop && progress.stop->load()) {
        return PROGRESS_CANCEL; // the partial copy is deleted by CopyFileExW
    }
    if (reason == CALLBACK_CHUNK_FINISHED && *progress.onChunk) {
        (*progress.onChunk)();
    }
    return PROGRESS_CONTINUE;
}

// Copies the plain file `from` to the new file `to`: content, attributes and times, failing when
// anything is at `to`.
std::error_code copyToNew(const std::wstring& from, const std::wstring& to, const std::atomic<bool>* stop,
                          const std::function<void()>& onChunk)
{
    // The cancel flag stays FALSE throughout; stopping goes through the callback's return value.
    // COPY_FILE_COPY_SYMLINK makes a link that took the place of `from` after the caller's check
    // be copied as a link, not as its target.
    CopyProgress progress{stop, &onChunk};
    BOOL cancel = FALSE;
    if (!::CopyFileExW(from.c_str(), to.c_str(), copyProgress, &progress, &cancel,
                       COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK)) {
        return lastError();
    }
    return {};
}

} // namespace

// Describes what the path leads to. A dangling link therefore gives none here, while linkKindOf
// reports it as a symlink.
EntryKind kindOf(const fs::path& path)
{
    const Handle file = openForInfo(path, /*followLink=*/true);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) {
        return EntryKind::none;
    }
    // The handle is already at the end of any link, so a remaining reparse attribute belongs to
    // the target's own data. It is masked out so that the target counts as a plain file or folder.
    return kindOfAttributes(info.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_REPARSE_POINT), 0);
}

EntryKind linkKindOf(const fs::path& path)
{
    std::uint32_t permissions = 0;
    return linkKindOf(path, permissions);
}

// Describes the entry itself and never follows a link at the end of the path. When the result is
// none, `permissions` keeps the value the caller gave it.
EntryKind linkKindOf(const fs::path& path, std::uint32_t& permissions)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return EntryKind::none;
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return EntryKind::none;
    }
    permissions = modeFrom(attributes);
    // The tag costs a separate search, so it is looked up only for reparse points; for other
    // entries kindOfAttributes ignores it.
    return kindOfAttributes(attributes, (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? reparseTagOf(name) : 0);
}

// Volume serial number and file index together name the file, so two paths that reach the same
// file through links or hard links compare equal.
std::optional<Identity> identityOf(const fs::path& path)
{
    const Handle file = openForInfo(path, /*followLink=*/true);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return Identity{info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Links are opened themselves, so the version is that of the entry. Two queries on one handle are
// needed: the first gives identity and size, the second the change time, which
// BY_HANDLE_FILE_INFORMATION lacks. Both describe the same file even if the name is reused in
// between.
std::optional<Version> versionOf(const fs::path& path)
{
    const Handle file = openForInfo(path, /*followLink=*/false);
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info) ||
        !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
        return std::nullopt;
    }
    auto nanoseconds = [](const LARGE_INTEGER& time) {
        FILETIME value{static_cast<DWORD>(time.QuadPart & 0xFFFFFFFF), static_cast<DWORD>(time.QuadPart >> 32)};
        return nanosecondsFrom(value);
    };
    return Version{
        {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
        nanoseconds(basic.LastWriteTime),
        nanoseconds(basic.ChangeTime),
        std::nullopt}; // NTFS gives a later file in the same record another index: no birth time needed
}

// The kind and the version come from separate queries. A kind other than none can therefore come
// with an empty version, for example when the entry could not be opened.
std::optional<Version> versionOf(const fs::path& path, EntryKind& kind)
{
    kind = linkKindOf(path);
    return kind == EntryKind::none ? std::nullopt : versionOf(path);
}

std::error_code createDirectories(const fs::path& path)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    // The folders from the first missing one down, each made after its parent.
    std::vector<std::size_t> ends{name.size()};
    // Climbs until a folder can be made or already exists, noting where each missing level ends.
    // For C:\a\b\c with only C:\a present, making c fails for want of a parent, so the end of b is
    // pushed; b is then created and popped, which leaves c for the second loop.
    for (;;) {
        if (::CreateDirectoryW(name.substr(0, ends.back()).c_str(), nullptr)) {
            ends.pop_back();
            break;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS) {
            ends.pop_back();
            break;
        }
        const std::size_t parentEnd = name.rfind(L'\\', ends.back() - 1);
        // Only a missing parent is a reason to climb. The limit of 4 keeps the search from cutting
        // into the "\\?\" prefix, whose last backslash is at index 3.
        if (error != ERROR_PATH_NOT_FOUND || parentEnd == std::wstring::npos || parentEnd <= 4) {
            return errorFrom(error);
        }
        ends.push_back(parentEnd);
    }
    // ends now runs from the deepest folder to the shallowest, so taking from the back makes
    // parents first. A folder that someone else made in the meantime is accepted.
    while (!ends.empty()) {
        if (!::CreateDirectoryW(name.substr(0, ends.back()).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return lastError();
        }
        ends.pop_back();
    }
    // ERROR_ALREADY_EXISTS is also what a plain file at that name gives, so success is confirmed
    // here. kindOf follows links, so a link to a folder is accepted.
    if (kindOf(path) != EntryKind::directory) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const std::wstring source = extendedPath(from, ec);
    const std::wstring target = ec ? std::wstring() : extendedPath(to, ec);
    if (ec) {
        return ec;
    }
    // Without MOVEFILE_REPLACE_EXISTING the system refuses any entry at `to`, a link included.
    return moveExtended(source, target, 0);
}

OpenFolder::~OpenFolder() = default;
OpenFolder::OpenFolder(OpenFolder&& other) noexcept = default;
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept = default;

// Remembers the path and holds no system handle, so later operations resolve the name afresh. A
// failed open leaves the object closed, because the old path is dropped first.
std::error_code OpenFolder::open(fs::path path)
{
    close();
    if (kindOf(path) != EntryKind::directory) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    m_path = std::move(path);
    return {};
}

void OpenFolder::close()
{
    m_path.clear();
}

bool OpenFolder::isOpen() const
{
    // The empty path is the mark for closed. open never stores one, since an empty path fails its
    // folder check.
    return !m_path.empty();
}

std::error_code renameNoReplace(const OpenFolder& from, EntryName fromName, const OpenFolder& to, EntryName toName)
{
    if (!from.isOpen() || !to.isOpen()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    return renameNoReplace(from.path() / fromName, to.path() / toName);
}

std::optional<Version> versionOf(const OpenFolder& folder, EntryName name, EntryKind& kind)
{
    if (!folder.isOpen()) {
        kind = EntryKind::none;
        return std::nullopt;
    }
    return versionOf(folder.path() / name, kind);
}

std::error_code copyFile(const OpenFolder& from, const fs::path& fromName, const OpenFolder& to, const fs::path& toName,
                         const std::atomic<bool>* stop, const fs::path& temporary, const std::function<void()>& onChunk,
                         std::optional<Version>& copied)
{
    // Cleared first, so that a failure can never leave the version of an earlier copy behind.
    copied.reset();
    if (!from.isOpen() || !to.isOpen()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    const fs::path target = to.path() / toName;
    const std::error_code ec =
        copyFile(from.path() / fromName, target, /*replace=*/false, /*durable=*/false, stop, temporary, onChunk);
    if (!ec) {
        // Read after the rename, so it describes the file under its final name. It can be empty
        // even though the copy succeeded, if the new file cannot be queried.
        copied = versionOf(target);
    }
    return ec;
}

std::error_code renameReplace(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const std::wstring source = extendedPath(from, ec);
    const std::wstring target = ec ? std::wstring() : extendedPath(to, ec);
    if (ec) {
        return ec;
    }
    // A link at `to` is replaced itself, never written through.
    return moveExtended(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Works in a fixed order: check the source, note its version, copy to a temporary name, compare
// the version, flush if asked, then rename. Until that last step `to` is untouched, so an error or
// a cancellation before it leaves the old content in place.
std::error_code copyFile(const fs::path& from, const fs::path& to, bool replace, bool durable,
                         const std::atomic<bool>* stop, const fs::path& temporaryName,
                         const std::function<void()>& onChunk)
{
    if (stop && stop->load()) {
        return std::make_error_code(std::errc::operation_canceled);
    }
    std::error_code ec;
    const std::wstring source = extendedPath(from, ec);
    const std::wstring target = ec ? std::wstring() : extendedPath(to, ec);
    if (ec) {
        return ec;
    }
    // Only plain files are copied. Both looks must find nothing for the source to count as
    // missing; a dangling link is there in the second look and gives not_supported.
    if (linkKindOf(from) != EntryKind::file) {
        return kindOf(from) == EntryKind::none && linkKindOf(from) == EntryKind::none
                   ? std::make_error_code(std::errc::no_such_file_or_directory)
                   : std::make_error_code(std::errc::not_supported);
    }

    // The copy is made under a fresh name beside `to` and only then given its name, so `to` never
    // holds a partial copy; nor does it hold one of a file written to meanwhile.
    const auto before = versionOf(from);
    std::wstring temporary;
    // A name given by the caller is tried once, and anything already there is an error. Otherwise
    // up to eight sibling names are tried, going on to the next only when the last one was taken.
    if (!temporaryName.empty()) {
        temporary = extendedPath(temporaryName, ec);
        if (!ec) {
            ec = copyToNew(source, temporary, stop, onChunk);
        }
    } else {
        for (int attempt = 0; attempt < 8; ++attempt) {
            temporary = extendedPath(temporarySiblingOf(to), ec);
            if (!ec) {
                ec = copyToNew(source, temporary, stop, onChunk);
            }
            if (ec != std::errc::file_exists) {
                break;
            }
        }
    }
    // Returns ahead of the cleanup at the end. After file_exists the entry at the temporary name
    // was not made here and must not be deleted.
    if (ec) {
        return ec;
    }
    // The version includes the change time as well as size and write time, so a write during the
    // copy shows up even when the size stays the same. A source whose version could not be read
    // beforehand is treated as changed, since nothing can be compared.
    if (!before || versionOf(from) != before) {
        ec = make_error_code(EngineErrc::changedWhileCopied);
    }
    // Comes before the rename, so that the final name is not given to content still waiting in the
    // system's cache.
    if (!ec && durable) {
        ec = flushExtended(temporary);
    }
    if (!ec) {
        if (!replace) {
            ec = moveExtended(temporary, target, 0);
        } else {
            // The kind is looked up just before the final step and the step is chosen to match.
            // With none, the move runs without the replace flag, so an entry that appeared since
            // the lookup is refused and not overwritten.
            switch (linkKindOf(to)) {
            case EntryKind::none:
                ec = moveExtended(temporary, target, 0);
                break;
            case EntryKind::file:
                // ReplaceFileW keeps the replaced file's identity-bound metadata (security, creation
                // time) and swaps the content in as one step.
                if (!withoutReadOnly(target, [&] {
                        // With REPLACEFILE_IGNORE_MERGE_ERRORS, trouble in carrying over
                        // attributes or access rights does not fail the replacement.
                        return ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
                    })) {
                    ec = lastError();
                }
                break;
            case EntryKind::symlink:
                // ReplaceFileW is kept for plain files; a link is overwritten by a rename, which
                // leaves the file it points to alone.
                ec = moveExtended(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                break;
            case EntryKind::directory:
                ec = std::make_error_code(std::errc::is_a_directory);
                break;
            case EntryKind::other:
                ec = std::make_error_code(std::errc::not_supported);
                break;
            }
        }
    }
    if (ec) {
        // Reached only after the temporary copy was made here. The result is ignored so that the
        // caller gets the first error.
        deleteExtended(temporary);
    }
    return ec;
}

std::error_code removeFile(const fs::path& path)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    return ec ? ec : deleteExtended(name);
}

std::error_code removeEmptyDirectory(const fs::path& path)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    // The system refuses a folder that still has entries, which comes back as directory_not_empty.
    // Nothing inside is touched.
    return ::RemoveDirectoryW(name.c_str()) ? std::error_code() : lastError();
}

std::error_code removeEmptyDirectory(const PathText& path)
{
    return removeEmptyDirectory(fs::path(path));
}

namespace {

bool isDotOrDotDot(const wchar_t* name)
{
    // Compares character by character up to the terminating null, so names such as ".git" and
    // "..." are not taken for the two special entries.
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Starts listing the folder at the extended path `name`; the first entry lands in `data`.
Search openListing(const std::wstring& name, WIN32_FIND_DATAW& data)
{
    // A drive's root already ends in a backslash, so "\\?\C:\" gets just the star. Large fetch
    // asks the system for bigger batches of entries per query.
    const std::wstring pattern = name + (name.ends_with(L'\\') ? L"*" : L"\\*");
    return Search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
}

// Deletes depth first and goes on after a failure, so as much as possible is removed. The error
// returned is the first one met, which is usually the cause of the later failures to remove the
// folders above it.
std::error_code removeTreeExtended(const std::wstring& name)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastError();
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return deleteExtended(name); // a file or a link: the link itself, never what it leads to
    }
    std::error_code first;
    WIN32_FIND_DATAW data{};
    {
        // The inner block closes the search before the folder is removed; an open search handle
        // would keep the folder in use.
        const Search listing = openListing(name, data);
        if (!listing.valid()) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
                first = lastError();
            }
        } else {
            do {
                if (isDotOrDotDot(data.cFileName)) {
                    // In a do loop this jumps to the condition, so the next entry is still
                    // fetched.
                    continue;
                }
                const std::error_code ec = removeTreeExtended(name + L'\\' + data.cFileName);
                if (ec && !first) {
                    first = ec;
                }
            } while (::FindNextFileW(listing.get(), &data));
        }
    }
    // By now the folder should be empty. A failure here counts only if nothing inside failed
    // before, since a leftover entry makes this step fail as well.
    if (!withoutReadOnly(name, [&] { return ::RemoveDirectoryW(name.c_str()); }) && !first) {
        first = lastError();
    }
    return first;
}

} // namespace

std::error_code removeAll(const fs::path& path)
{
    // Nothing at the path counts as already removed. The link itself is looked at, so a dangling
    // link is still deleted.
    if (linkKindOf(path) == EntryKind::none) {
        return {};
    }
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    return ec ? ec : removeTreeExtended(name);
}

// A false result means empty only when ec is clear; with ec set the answer is unknown. A link to a
// folder is not followed and gives not_a_directory.
bool hasEntries(const fs::path& folder, std::error_code& ec)
{
    const std::wstring name = extendedPath(folder, ec);
    if (ec) {
        return false;
    }
    if (linkKindOf(folder) != EntryKind::directory) {
        ec = linkKindOf(folder) == EntryKind::none ? std::make_error_code(std::errc::no_such_file_or_directory)
                                                   : std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    WIN32_FIND_DATAW data{};
    const Search listing = openListing(name, data);
    if (!listing.valid()) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
            return false; // no entries at all, not even "." (a drive's root)
        }
        ec = lastError();
        return false;
    }
    // Stops at the first real entry, so a large folder costs no more than a small one.
    do {
        if (!isDotOrDotDot(data.cFileName)) {
            return true;
        }
    } while (::FindNextFileW(listing.get(), &data));
    // FindNextFileW returns false both at the end and on an error; only ERROR_NO_MORE_FILES shows
    // that the listing was complete.
    if (::GetLastError() != ERROR_NO_MORE_FILES) {
        ec = lastError();
    }
    return false;
}

std::error_code readFile(const fs::path& path, std::string& contents)
{
    contents.clear();
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    const Handle file(::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
        return lastError();
    }
    // Reads in pieces of 65,536 bytes until a read returns nothing, and does not ask for the size
    // first, so a file that grows meanwhile is read to its end at that time. `contents` is
    // complete only when no error is returned.
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return lastError();
        }
        if (got == 0) {
            return {};
        }
        contents.append(buffer.data(), got);
    }
}

std::error_code readFilePart(const fs::path& path, std::int64_t offset, std::size_t length, std::string& contents)
{
    contents.clear();
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    const Handle file(::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file.valid() || !::GetFileSizeEx(file.get(), &size)) {
        return lastError();
    }
    // A negative offset counts back from the end. In a file of 100 bytes, -10 starts at 90, while
    // -200 would give -100 and is raised to 0.
    if (offset < 0) {
        offset = std::max<std::int64_t>(0, size.QuadPart + offset);
    }
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) {
        return lastError();
    }
    contents.resize(length);
    std::size_t done = 0;
    // Asks for at most 1 MiB at a time and goes on after a short read. Reaching the end of the
    // file first is not an error: the text is cut to the bytes received, and is empty when the
    // offset lies at or past the end.
    while (done < length) {
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(length - done, 1 << 20));
        if (!::ReadFile(file.get(), contents.data() + done, ask, &got, nullptr)) {
            contents.clear();
            return lastError();
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    contents.resize(done);
    return {};
}

namespace {

std::error_code writeAll(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        // WriteFile counts in 32 bits, so long text goes out in chunks of at most 1 GiB; 2.5 GiB
        // takes chunks of 1, 1 and 0.5. The text advances by what was really written, which may be
        // less than the chunk.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(file, text.data(), chunk, &put, nullptr)) {
            return lastError();
        }
        text.remove_prefix(put);
    }
    return {};
}

} // namespace

// Readers of `path` see either the old content or the complete new one, because the name changes
// hands only after the text has been written and flushed.
std::error_code writeFileAtomically(const fs::path& path, const std::string& contents)
{
    std::error_code ec;
    std::wstring temporary;
    Handle out;
    for (int attempt = 0; attempt < 8 && !out.valid(); ++attempt) {
        temporary = extendedPath(temporarySiblingOf(path), ec);
        if (ec) {
            return ec;
        }
        // CREATE_NEW refuses a name that is taken, so a file already there is never truncated; the
        // loop then tries another sibling name, up to eight in all. Other errors would recur and
        // end the loop.
        out = Handle(
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.valid() && ::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (!out.valid()) {
        return lastError();
    }
    ec = writeAll(out.get(), contents);
    if (!ec && !::FlushFileBuffers(out.get())) {
        ec = lastError();
    }
    // The file was opened without any sharing, so the rename would fail with a sharing violation
    // while this handle is open.
    out.close();
    if (!ec) {
        ec = renameReplace(fs::path(temporary), path);
    }
    if (ec) {
        deleteExtended(temporary);
    }
    return ec;
}

std::optional<Stamp> stampOf(const fs::path& path)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return stampOfExtended(name);
}

// --- The undo journal's file ---------------------------------------------------------------------

namespace {

// The lock is one byte far past any content: a mark that others can test for, which leaves the
// file readable (Windows locks keep every other handle off the locked range).
constexpr DWORD lockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD lockOffsetLow = 0;

// Tries once and never waits. The OVERLAPPED structure serves only to pass the position of the
// byte. Shared requests get along with each other but fail against an exclusive one, so testers do
// not mistake one another for the writer.
bool lockMark(HANDLE file, bool exclusive)
{
    OVERLAPPED where{};
    where.OffsetHigh = lockOffsetHigh;
    where.Offset = lockOffsetLow;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return ::LockFileEx(file, flags, 0, 1, 0, &where) != FALSE;
}

void unlockMark(HANDLE file)
{
    // The range has to match the locked one exactly, or the system does not release it.
    OVERLAPPED where{};
    where.OffsetHigh = lockOffsetHigh;
    where.Offset = lockOffsetLow;
    ::UnlockFileEx(file, 0, 1, 0, &where);
}

} // namespace

LockedAppendFile::~LockedAppendFile()
{
    close();
}

// Makes a new file and takes the mark on it; an existing file is an error. The append style is
// ignored here. A file that was open before is closed first, even if the new one then fails.
std::error_code LockedAppendFile::create(const fs::path& path, AppendStyle)
{
    close();
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    // FILE_APPEND_DATA without general write access makes the system put each write at the end of
    // the file. Write sharing is left out, so no second writer can open the file while others can
    // still read it.
    HANDLE file = ::CreateFileW(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    if (!lockMark(file, /*exclusive=*/true)) {
        // The error is saved before the cleanup can overwrite it. Deleting is right here because
        // CREATE_NEW guarantees that this call made the file.
        ec = lastError();
        ::CloseHandle(file);
        ::DeleteFileW(name.c_str());
        return ec;
    }
    m_handle = file;
    return {};
}

std::error_code LockedAppendFile::append(std::string_view text)
{
    // A null handle means closed; create never stores INVALID_HANDLE_VALUE. After a failed append,
    // part of the text may already be in the file.
    if (!m_handle) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    return writeAll(static_cast<HANDLE>(m_handle), text);
}

// append alone may leave text in the system's cache; this call has it written to the disk.
std::error_code LockedAppendFile::sync()
{
    if (!m_handle || !::FlushFileBuffers(static_cast<HANDLE>(m_handle))) {
        return m_handle ? lastError() : std::make_error_code(std::errc::bad_file_descriptor);
    }
    return {};
}

void LockedAppendFile::close()
{
    if (m_handle) {
        ::CloseHandle(static_cast<HANDLE>(m_handle)); // releases the lock
    }
    m_handle = nullptr;
}

// Answers from a brief attempt to lock the same byte as the writer. A file that is missing or
// cannot be opened for a reason other than sharing counts as not locked.
bool isLockedForAppend(const fs::path& path)
{
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return false;
    }
    // Sharing must include writing: the writer already holds append access, and an open that did
    // not allow for it would be refused.
    const Handle file(::CreateFileW(name.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        // Opened by a writer that shares no reading: in use all the same.
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    }
    // Getting the shared lock proves that nobody holds the exclusive one. It is given back at once
    // so that the test does not stand in a writer's way.
    if (lockMark(file.get(), /*exclusive=*/false)) {
        unlockMark(file.get());
        return false;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION;
}

// --- Walking a tree ------------------------------------------------------------------------------

namespace {

struct ListedFolder {
    Search listing;
    PathText path;         ///< as the caller named it
    std::wstring extended; ///< as the system is given it
    WIN32_FIND_DATAW next; ///< the entry read ahead
    bool hasNext;
};

} // namespace

// Walks depth first with a stack of open listings in place of recursion, so deep trees cannot
// exhaust the call stack. A folder is visited before its content. When `visit` returns false for a
// folder, that folder is skipped but the walk goes on; errors are reported and also do not end it.
void walkTree(const fs::path& root, const std::function<bool(const WalkEntry&)>& visit, const WalkErrorHandler& onError)
{
    auto report = [&](const PathText& folder, std::error_code ec) {
        if (onError) {
            onError(fs::path(folder), ec);
        }
    };
    std::vector<ListedFolder> stack;
    auto open = [&](PathText path, std::wstring extended) {
        WIN32_FIND_DATAW first{};
        Search listing = openListing(extended, first);
        if (!listing.valid()) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) { // an empty drive root has no "." either
                report(path, lastError());
            }
            return;
        }
        // The first entry is already in hand when a listing opens, so the folder starts with its
        // read-ahead slot filled.
        stack.push_back(ListedFolder{std::move(listing), std::move(path), std::move(extended), first, true});
    };

    std::error_code ec;
    std::wstring extendedRoot = extendedPath(root, ec);
    if (ec) {
        report(root.native(), ec);
        return;
    }
    // The root may be reached through a link; nothing below it is.
    open(root.native(), std::move(extendedRoot));
    while (!stack.empty()) {
        ListedFolder& top = stack.back();
        if (!top.hasNext) {
            stack.pop_back();
            continue;
        }
        // Copied because the next line overwrites the slot. Reading ahead also means that the
        // listing has moved on before the visitor sees the entry.
        const WIN32_FIND_DATAW data = top.next;
        top.hasNext = ::FindNextFileW(top.listing.get(), &top.next) != FALSE;
        // An error here concerns the entries still to come; the one already read is visited as
        // usual, and the folder is popped on the next round.
        if (!top.hasNext && ::GetLastError() != ERROR_NO_MORE_FILES) {
            report(top.path, lastError()); // the rest of the folder cannot be read
        }
        if (isDotOrDotDot(data.cFileName)) {
            continue;
        }
        // dwReserved0 holds the reparse tag only for reparse points, and kindOfAttributes looks at
        // it only for those.
        const EntryKind kind = kindOfAttributes(data.dwFileAttributes, data.dwReserved0);
        PathText path = top.path;
        // Adds a separator only where one is missing. "C:\photos" becomes "C:\photos\" and the
        // name starts at offset 10; "C:\" stays as it is and the name starts at 3.
        if (path.empty() || !isSeparator(path.back())) {
            path += L'\\';
        }
        const std::size_t nameOffset = path.size();
        path += data.cFileName;
        std::wstring extended = top.extended + L'\\' + data.cFileName;
        const bool descend = visit(WalkEntry{path, nameOffset, kind, -1});
        // Only real folders are entered. Links come out as symlink and folders with other reparse
        // points as other, so a link that leads back up the tree cannot make the walk endless.
        if (kind == EntryKind::directory && descend) {
            open(std::move(path), std::move(extended)); // `top` may move: not used after this
        }
    }
}

// Queries the file system again by path on each call, so the answer is the present one; -1 means
// that the entry could not be read, for instance because it has gone since.
std::int64_t sizeOf(const WalkEntry& entry)
{
    const auto stamp = stampOf(fs::path(entry.path));
    return stamp ? stamp->size : -1;
}

std::optional<Stamp> stampOf(const WalkEntry& entry)
{
    return stampOf(fs::path(entry.path));
}

std::optional<Identity> identityOf(const WalkEntry& entry)
{
    return identityOf(fs::path(entry.path)); // a walk reports no link as a folder
}

} // namespace quillmere::fileops

// --- Undo: folders made again as the run found them ----------------------------------------------

namespace quillmere::fileops {

std::error_code createDirectoryWithMode(const fs::path& path, std::uint32_t mode)
{
    // Windows has no mode bits for folders: the read-only attribute means something else there.
    (void)mode;
    std::error_code ec;
    const std::wstring name = extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    // Makes one level only: the parent must exist, and an entry already at the path gives
    // file_exists, unlike createDirectories, which accepts an existing folder.
    return ::CreateDirectoryW(name.c_str(), nullptr) ? std::error_code() : lastError();
}

std::error_code setFolderPermissions(const fs::path&, std::uint32_t)
{
    return {}; // a folder's read-only attribute means nothing to what it holds
}

// Follows a link and describes its target, whereas the permissions given by linkKindOf are those
// of the link itself.
std::optional<std::uint32_t> permissionsOf(const fs::path& path)
{
    const Handle file = openForInfo(path, /*followLink=*/true);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return modeFrom(info.dwFileAttributes);
}

std::error_code setModificationTime(const fs::path& path, std::int64_t nanoseconds)
{
    // Opens folders as well as files, and a link itself, so the time of a link's target is not
    // changed. Only the right to write attributes is asked for, not access to the content.
    const Handle file = openForInfo(path, /*followLink=*/false, FILE_WRITE_ATTRIBUTES);
    if (!file.valid()) {
        return lastError();
    }
    const FILETIME time = fileTimeFrom(nanoseconds);
    // The two null arguments leave the creation and last access times as they are.
    if (!::SetFileTime(file.get(), nullptr, nullptr, &time)) {
        return lastError();
    }
    return {};
}

bool isTheUsersAlone(const fs::path& path, EntryKind kind)
{
    // The entry itself is compared, so a link that leads to something of the expected kind does
    // not match.
    return linkKindOf(path) == kind;
}

std::optional<fs::path> accountHomeFolder()
{
    return std::nullopt;
}

std::string userNumberText()
{
    return {};
}

} // namespace quillmere::fileops
