#pragma once
// Real files for the engine and CLI tests: a throw-away folder, and writing, reading and taking a
// snapshot of a tree. One library, so every test means the same by "the tree as it is".

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace qmtest {

/// A fresh folder made below `base`, removed with all it holds when the TempTree goes; a folder
/// a failed test left immutable, or paths too long for one call, are dealt with too.
class TempTree {
public:
    explicit TempTree(const std::filesystem::path& base = std::filesystem::temp_directory_path());
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    /// The folder.
    const std::filesystem::path& path() const { return m_path; }
    /// A path below the folder.
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
};

/// Writes `content` to `path`, making its folders; throws std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& path, std::string_view content);

/// The whole content of the file at `path`; throws std::runtime_error when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Every entry below `folder`: "rel/path" -> content for files, "rel/dir/" -> "" for folders
/// (unless `withFolders` is false), "rel/link" -> "-> target" for links, which are not followed.
/// Paths are UTF-8 with "/" between parts; an absent folder gives an empty map.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder, bool withFolders = true);

#ifndef _WIN32
/// `path` quoted for /bin/sh.
std::string shellQuote(const std::filesystem::path& path);
#endif

/// A path's text as UTF-8 with "/" between its parts, to compare with expected text.
std::string genericUtf8(const std::filesystem::path& path);

} // namespace qmtest
