#include "platform/trash.h"
// The Recycle Bin written as Explorer writes it, so Explorer lists each item and can put it back:
// an item of volume V goes to V:\$Recycle.Bin\<user's SID>\$R<id><ext>, and its record
// $I<id><ext> beside it holds the original path, the size and the time of deletion (format 2).
// The shell's own calls cannot be used: they do not say where an item went, and undo needs that.

#include "platform/engine_errors.h"
#include "platform/file_ops.h"
#include "platform/file_ops_win32.h"

#include "quillmere/paths.h"
#include "quillmere/windows_api.h"

#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace quillmere::fileops {
namespace {

constexpr std::wstring_view binFolderName = L"$Recycle.Bin";
constexpr std::wstring_view itemPrefix = L"$R";
constexpr std::wstring_view recordPrefix = L"$I";
constexpr std::int64_t recordFormat = 2;

std::error_code lastError()
{
    return win32::errorFrom(::GetLastError());
}

// The string form (S-1-5-…) of the user this process runs as.
std::optional<std::wstring> userSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return std::nullopt;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    std::optional<std::wstring> sid;
    LPWSTR text = nullptr;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}

// A path as a Windows user writes it, without the extended prefix the seam adds.
std::wstring plainPath(const std::wstring& extended)
{
    if (extended.starts_with(L"\\\\?\\UNC\\")) {
        return L"\\" + extended.substr(7);
    }
    if (extended.starts_with(L"\\\\?\\")) {
        return extended.substr(4);
    }
    return extended;
}

// The root folder of the volume that holds `extended`, such as C:\ or \\server\share\.
std::optional<std::wstring> volumeRootOf(const std::wstring& extended)
{
    const std::wstring plain = plainPath(extended);
    std::wstring root(plain.size() + 2, L'\0');
    if (!::GetVolumePathNameW(plain.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return std::nullopt;
    }
    root.resize(std::wcslen(root.c_str()));
    if (root.empty() || root.back() != L'\\') {
        root += L'\\';
    }
    return root;
}

// Makes a folder that only the user, the system and administrators may use, as the Recycle Bin's
// own folders are; an existing one must be a real folder, never a link or a junction.
bool ensureBinFolder(const fs::path& folder, const std::wstring& sid, DWORD attributes)
{
    if (linkKindOf(folder) == EntryKind::directory) {
        return true;
    }
    const std::wstring descriptor = L"D:P(A;OICI;FA;;;" + sid + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                                &security.lpSecurityDescriptor, nullptr)) {
        return false;
    }
    std::error_code ec;
    const std::wstring name = win32::extendedPath(folder, ec);
    const bool made = !ec && ::CreateDirectoryW(name.c_str(), &security);
    ::LocalFree(security.lpSecurityDescriptor);
    if (made && attributes != 0) {
        ::SetFileAttributesW(name.c_str(), attributes);
    }
    return linkKindOf(folder) == EntryKind::directory;
}

// Bytes of a file, or of all the files below a folder.
std::int64_t totalSize(const fs::path& path, EntryKind kind)
{
    if (kind != EntryKind::directory) {
        const auto stamp = stampOf(path);
        return stamp ? stamp->size : 0;
    }
    std::int64_t total = 0;
    walkTree(path, [&](const WalkEntry& entry) {
        total += entry.kind == EntryKind::file ? std::max<std::int64_t>(0, sizeOf(entry)) : 0;
        return true;
    });
    return total;
}

template <class Value>
void appendBytes(std::string& out, Value value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The record of one item: format, size, time of deletion, then the original path with its
// terminating null, its length counted in characters.
std::string recordText(const std::wstring& original, std::int64_t size)
{
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    std::string out;
    appendBytes(out, recordFormat);
    appendBytes(out, size);
    appendBytes(out, (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    appendBytes(out, static_cast<std::uint32_t>(original.size() + 1));
    out.append(reinterpret_cast<const char*>(original.c_str()), (original.size() + 1) * sizeof(wchar_t));
    return out;
}

// Writes a record that must not exist yet: the name it takes is reserved for its item.
std::error_code writeNewRecord(const fs::path& record, const std::string& text)
{
    std::error_code ec;
    const std::wstring name = win32::extendedPath(record, ec);
    if (ec) {
        return ec;
    }
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    DWORD written = 0;
    const bool complete = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size() && ::FlushFileBuffers(file);
    ec = complete ? std::error_code() : lastError();
    ::CloseHandle(file);
    if (ec) {
        removeFile(record);
    }
    return ec;
}

// Six letters and digits, as Explorer names its items.
std::wstring randomId()
{
    static constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 2);
    std::wstring id;
    for (int i = 0; i < 6; ++i) {
        id += letters[pick(random)];
    }
    return id;
}

// The record that belongs to an item of a Recycle Bin, or nothing when `trashed` is not one.
std::optional<fs::path> recordOf(const fs::path& trashed)
{
    const std::wstring name = trashed.filename().native();
    const fs::path bin = trashed.parent_path().parent_path();
    if (!name.starts_with(itemPrefix) ||
        ::CompareStringOrdinal(bin.filename().c_str(), -1, binFolderName.data(), static_cast<int>(binFolderName.size()),
                               TRUE) != CSTR_EQUAL) {
        return std::nullopt;
    }
    return trashed.parent_path() / (std::wstring(recordPrefix) + name.substr(itemPrefix.size()));
}

} // namespace

std::optional<fs::path> homeTrashFolder()
{
    return std::nullopt; // each volume has its own Recycle Bin, found by its name
}

std::error_code moveToTrash(const fs::path& path, fs::path& trashed)
{
    const EntryKind kind = linkKindOf(path);
    if (kind == EntryKind::none) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    std::error_code ec;
    const std::wstring extended = win32::extendedPath(path, ec);
    if (ec) {
        return ec;
    }
    const auto root = volumeRootOf(extended);
    const auto sid = userSid();
    if (!root || !sid) {
        return make_error_code(EngineErrc::noTrash);
    }
    const fs::path binRoot = fs::path(*root) / binFolderName;
    const fs::path bin = binRoot / *sid;
    if (!ensureBinFolder(binRoot, *sid, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) ||
        !ensureBinFolder(bin, *sid, 0)) {
        return make_error_code(EngineErrc::noTrash);
    }

    const std::string record = recordText(plainPath(extended), totalSize(path, kind));
    const std::wstring extension = kind == EntryKind::directory ? std::wstring() : path.extension().native();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring id = randomId() + extension;
        const fs::path target = bin / (std::wstring(itemPrefix) + id);
        const fs::path recordPath = bin / (std::wstring(recordPrefix) + id);
        // The record is written first: it reserves the name, and a crash leaves at worst a record
        // without an item, never an item without its origin.
        if (auto written = writeNewRecord(recordPath, record)) {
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
        removeFile(recordPath);
        if (ec != std::errc::file_exists) {
            return ec == std::errc::cross_device_link ? make_error_code(EngineErrc::noTrash) : ec;
        }
    }
    return make_error_code(EngineErrc::noTrash);
}

std::optional<fs::path> findInTrash(const fs::path& original, const Identity& identity)
{
    std::error_code ec;
    const std::wstring extended = win32::extendedPath(original, ec);
    const auto root = ec ? std::nullopt : volumeRootOf(extended);
    const auto sid = userSid();
    if (!root || !sid) {
        return std::nullopt;
    }
    std::error_code listing;
    for (fs::directory_iterator it(fs::path(*root) / binFolderName / *sid, listing), end; !listing && it != end;
         it.increment(listing)) {
        const auto record = recordOf(it->path());
        if (record && identityOf(it->path()) == identity && linkKindOf(*record) == EntryKind::file) {
            return it->path();
        }
    }
    return std::nullopt;
}

std::error_code restoreFromTrash(const fs::path& trashed, const fs::path& original,
                                 const std::optional<Identity>& expected)
{
    const auto notInTrash = make_error_code(EngineErrc::notInTrash);
    // Only an item of a Recycle Bin that still has its record is taken back, and only when the
    // record names `original`: another item may have the name after the bin was emptied.
    const auto record = recordOf(trashed);
    std::string text;
    if (!record || linkKindOf(*record) != EntryKind::file || readFile(*record, text)) {
        return notInTrash;
    }
    constexpr std::size_t headSize = 28;
    if (text.size() < headSize + sizeof(wchar_t)) {
        return notInTrash;
    }
    std::wstring recorded((text.size() - headSize) / sizeof(wchar_t), L'\0');
    std::memcpy(recorded.data(), text.data() + headSize, recorded.size() * sizeof(wchar_t));
    recorded.resize(std::wcslen(recorded.c_str()));
    std::error_code ec;
    const std::wstring extended = win32::extendedPath(original, ec);
    if (ec || !pathEquals(fs::path(recorded), fs::path(plainPath(extended)))) {
        return notInTrash;
    }
    if (expected && identityOf(trashed) != expected) {
        return notInTrash;
    }
    if (auto renamed = renameNoReplace(trashed, original)) {
        return renamed;
    }
    removeFile(*record);
    return {};
}

} // namespace quillmere::fileops
