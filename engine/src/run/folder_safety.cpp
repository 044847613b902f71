// Which folders a run refuses: a mistyped or empty path must never turn a flatten loose on the
// machine, the home folder or the records that make a run undoable.

#include "quillmere/folder_safety.h"

#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "platform/environment.h"
#include "platform/file_ops.h"
#include "platform/trash.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

// An environment variable that is set and not empty.
std::optional<fs::path> environment(const char* name)
{
    auto value = detail::environmentPath(name);
    return value && !value->empty() ? value : std::nullopt;
}

// The folders of the operating system: refused with all they hold (`trees`) or as themselves only
// (`folders`), since below them lie places users do work in (/tmp/…, /media/…, /run/media/…).
struct SystemFolders {
    std::vector<fs::path> trees;
    std::vector<fs::path> folders;
    std::vector<fs::path> roots; ///< roots of file systems that are refused (on Windows the system drive)
};

SystemFolders systemFolders()
{
    SystemFolders system;
#ifdef _WIN32
    for (const char* name :
         {"SystemRoot", "windir", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData"}) {
        if (auto folder = environment(name)) {
            system.trees.push_back(*folder);
        }
    }
    const fs::path drive = environment("SystemDrive").value_or(fs::path(L"C:"));
    system.roots.push_back(drive / L"\\");
#else
    for (const char* tree : {"/bin", "/boot", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/proc", "/sbin", "/sys",
                             "/usr", "/var/backups", "/var/cache", "/var/lib", "/var/log", "/var/mail", "/var/spool"}) {
        system.trees.emplace_back(tree);
    }
    for (const char* folder : {"/dev", "/dev/shm", "/home", "/media", "/opt", "/root", "/run", "/run/media",
                               "/run/user", "/snap", "/srv", "/tmp", "/var", "/var/tmp"}) {
        system.folders.emplace_back(folder);
    }
    system.roots.emplace_back("/");
#endif
    return system;
}

// The user's home folder.
std::optional<fs::path> homeFolder()
{
#ifdef _WIN32
    return environment("USERPROFILE");
#else
    if (auto home = environment("HOME")) {
        return home;
    }
    return fileops::accountHomeFolder();
#endif
}

// The canonical forms a folder is judged by: as spelled, and with its links resolved.
std::vector<fs::path> formsOf(const fs::path& folder)
{
    std::vector<fs::path> forms{canonicalPath(folder)};
    fs::path resolved;
    if (!fileops::weaklyResolvedPath(folder, resolved) && !resolved.empty()) {
        const fs::path canonical = canonicalPath(resolved);
        if (!pathEquals(canonical, forms.front())) {
            forms.push_back(canonical);
        }
    }
    return forms;
}

bool sameOrWithin(const fs::path& inner, const fs::path& outer)
{
    return pathEquals(inner, outer) || isWithin(inner, outer);
}

bool matchesAny(const fs::path& folder, const std::vector<fs::path>& places, bool withContent)
{
    return std::any_of(places.begin(), places.end(), [&](const fs::path& place) {
        for (const fs::path& form : formsOf(place)) {
            if (withContent ? sameOrWithin(folder, form) : pathEquals(folder, form)) {
                return true;
            }
        }
        return false;
    });
}

// True when the folder or one of the folders above it is a trash folder.
bool insideTrash(const fs::path& folder)
{
    fs::path reached = folder.root_path();
    for (const fs::path& component : folder.relative_path()) {
        reached /= component;
        if (isTrashFolder(reached)) {
            return true;
        }
    }
    if (const auto trash = fileops::homeTrashFolder()) {
        return matchesAny(folder, {*trash}, /*withContent=*/true);
    }
    return false;
}

// Why `folder` (canonical) must not take part in a run, or nothing.
std::optional<std::string> reasonAgainst(const fs::path& folder)
{
    const SystemFolders system = systemFolders();
    if (!folder.has_relative_path() || matchesAny(folder, system.roots, false)) {
#ifdef _WIN32
        if (!matchesAny(folder, system.roots, false)) {
            return std::nullopt; // the top folder of another drive, which users do flatten
        }
        return "it is the root of the Windows drive";
#else
        return "it is the root of the file system";
#endif
    }
    if (const auto home = homeFolder()) {
        if (matchesAny(folder, {*home}, false)) {
            return "it is your home folder";
        }
        for (const fs::path& form : formsOf(*home)) {
            if (isWithin(form, folder)) {
                return "it holds your home folder";
            }
        }
    }
    if (matchesAny(folder, system.trees, true) || matchesAny(folder, system.folders, false)) {
        return "it is a folder of the operating system";
    }
    if (matchesAny(folder, {FlattenService::undoLogDir()}, true)) {
        return "it lies inside Quillmere's undo-log folder";
    }
    if (insideTrash(folder)) {
        return "it lies inside a trash folder";
    }
    return std::nullopt;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool isTrashFolderName(const fs::path& name)
{
#ifdef _WIN32
    const std::string text = displayText(name);
    if (equalsIgnoringCase(text, ".Trash")) {
        return true;
    }
    std::string_view rest(text);
    if (rest.size() > 7 && equalsIgnoringCase(rest.substr(0, 7), ".Trash-")) {
        rest.remove_prefix(7);
        return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
#else
    const std::string& text = name.native();
    if (text == ".Trash") {
        return true;
    }
    if (text.size() > 7 && text.starts_with(".Trash-")) {
        return std::all_of(text.begin() + 7, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
#endif
    return equalsIgnoringCase(displayText(name), "$Recycle.Bin");
}

bool isTrashFolder(const fs::path& folder)
{
    const fs::path name = folder.filename();
    if (isTrashFolderName(name)) {
        return true;
    }
    // Windows compares names without letter case, and canonical paths there are lower-cased.
    const bool namedTrash = hostPathStyle() == PathStyle::windows ? equalsIgnoringCase(displayText(name), "Trash")
                                                                  : name == fs::path("Trash");
    return namedTrash && fileops::linkKindOf(folder / "files") == fileops::EntryKind::directory &&
           fileops::linkKindOf(folder / "info") == fileops::EntryKind::directory;
}

std::optional<std::string> folderRefusal(const fs::path& folder, FolderRole role)
{
    if (folder.empty()) {
        return std::nullopt; // no folder at all: the caller says so in its own words
    }
    try {
        for (const fs::path& form : formsOf(folder)) {
            if (auto reason = reasonAgainst(form)) {
                return "Security restriction: \"" + displayText(normalisedPath(folder)) + "\" cannot be " +
                       (role == FolderRole::source ? "flattened" : "the destination") + ": " + *reason + ".";
            }
        }
    } catch (const std::exception& error) {
        // A path that cannot even be made absolute is no place to run in.
        return "Security restriction: the folder cannot be judged (" + std::string(error.what()) + ").";
    }
    return std::nullopt;
}

} // namespace quillmere
