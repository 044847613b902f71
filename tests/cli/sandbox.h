#pragma once
// A temporary folder per test, with helpers to lay out trees, compare them and run the CLI
// with its undo logs kept inside the folder.

#include "child_process.h"
#include "tree_files.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::test {

namespace fs = std::filesystem;

/// True in the Windows build: the few cases that need what Windows lacks say so as they skip.
#ifdef _WIN32
inline constexpr bool windowsBuild = true;
#else
inline constexpr bool windowsBuild = false;
#endif

class Sandbox {
public:
    Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const fs::path& root() const { return m_root; }
    /// A path below the sandbox; `relative` is UTF-8.
    fs::path operator/(std::string_view relative) const;
    /// The undo-log folder the CLI uses when run through run().
    fs::path logDir() const;
    /// The undo logs present now.
    std::vector<fs::path> logs() const;

    /// Creates a file (and its folders) below the sandbox; `relative` is UTF-8.
    void write(std::string_view relative, std::string_view content = "x") const;

    /// Runs the CLI with LOCALAPPDATA, XDG_STATE_HOME, XDG_DATA_HOME and HOME inside the sandbox
    /// and NO_COLOR unset unless `env` says otherwise.
    ChildOutput run(std::vector<std::string> args, std::map<std::string, std::optional<std::string>> env = {},
                    bool terminal = false) const;
    ChildLaunch launch(std::vector<std::string> args) const;

private:
    qmtest::TempTree m_tree;
    fs::path m_root;
};

/// A path as the UTF-8 text the CLI takes and prints (on POSIX its bytes).
std::string text(const fs::path& path);
/// The same with '/' between the names on every system.
std::string genericText(const fs::path& path);

/// Every entry below a folder, as the engine tests see it (tree_files.h).
using qmtest::snapshot;

/// The child's standard output as JSON; a test failure and null when it is not JSON.
nlohmann::json parseJson(const ChildOutput& output);

/// The "kind" of each line of a result's "logs", in order.
std::vector<std::string> kindsOf(const nlohmann::json& result);
/// The lines of a result's "logs" that are of `kind`, in order.
std::vector<nlohmann::json> linesOf(const nlohmann::json& result, std::string_view kind);
/// The last name of the path a line's "src" or "dest" holds.
std::string lastName(const nlohmann::json& path);

/// The lines of a text, without their line breaks.
std::vector<std::string> lines(const std::string& text);

} // namespace quillmere::test
