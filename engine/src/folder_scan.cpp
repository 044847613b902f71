// The listing of a source folder as the file list shows it.

#include "quillmere/folder_scan.h"

#include "quillmere/categories.h"
#include "quillmere/paths.h"

#include "file_ops.h"
#include "text_case.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

// A file name as UTF-8 text for comparing and classifying.
std::string nameText(const fs::path::string_type& name)
{
#ifdef _WIN32
    return displayText(fs::path(name));
#else
    return detail::replaceInvalidUtf8(name);
#endif
}

// The sort key's two parts: the lower-cased folder with "/" after it, and the lower-cased name.
// Kept apart so a listing lowers each folder once, not once per file.
std::string folderKey(const fs::path& relativeDir)
{
#ifdef _WIN32
    // "/" between folders too: "\\" sorts after letters and digits, and keys must order as on POSIX.
    std::wstring text = relativeDir.native();
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return detail::lowerUtf8(displayText(fs::path(std::move(text)))) + "/";
#else
    return detail::lowerUtf8(displayText(relativeDir)) + "/";
#endif
}

std::string nameKey(const fs::path::string_type& name)
{
    return detail::lowerUtf8(nameText(name));
}

} // namespace

fs::path FolderListing::pathOf(const ScannedFile& file) const
{
    const fs::path& folder = m_folders[file.folder];
    return folder.empty() ? m_root / file.name : m_root / folder / file.name;
}

std::string fileSortKey(const fs::path& relativeDir, const fs::path& name)
{
    return folderKey(relativeDir) + nameKey(name.native());
}

FolderListing scanFolder(const fs::path& folder)
{
    std::vector<fs::path> folders{fs::path()};
    std::unordered_map<fs::path::string_type, std::uint32_t> folderIndex{{fs::path::string_type(), 0}};
    std::vector<ScannedFile> files;

    // Every path the walker hands out starts with the folder's own text and a separator.
    const std::size_t rootLength =
        folder.native().size() +
        (folder.native().empty() || folder.native().back() == fs::path::preferred_separator ? 0 : 1);
    fileops::walkTree(folder, [&](const fileops::WalkEntry& entry) {
        if (entry.kind != fileops::EntryKind::file) {
            return true;
        }
        const fileops::PathText& path = entry.path;
        const std::size_t nameStart = entry.nameOffset;
        const fileops::PathText relativeDir =
            nameStart > rootLength ? path.substr(rootLength, nameStart - 1 - rootLength) : fileops::PathText();
        auto [slot, added] = folderIndex.try_emplace(relativeDir, static_cast<std::uint32_t>(folders.size()));
        if (added) {
            folders.emplace_back(relativeDir);
        }
        ScannedFile file;
        file.name = path.substr(nameStart);
        file.size = std::max<std::int64_t>(0, fileops::sizeOf(entry));
        file.folder = slot->second;
        file.category = fileCategory(nameText(file.name));
        files.push_back(std::move(file));
        return true;
    });

    // Sort by lower-cased relativeDir + "/" + name; the folder part is lowered once per folder.
    std::vector<std::string> folderKeys;
    folderKeys.reserve(folders.size());
    for (const auto& relativeDir : folders) {
        folderKeys.push_back(folderKey(relativeDir));
    }
    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const auto& file : files) {
        keys.push_back(folderKeys[file.folder] + nameKey(file.name));
    }
    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    keys.clear();
    keys.shrink_to_fit();

    std::vector<ScannedFile> sorted;
    sorted.reserve(files.size());
    for (const auto index : order) {
        sorted.push_back(std::move(files[index]));
    }
    return FolderListing(folder, std::move(folders), std::move(sorted));
}

} // namespace quillmere
