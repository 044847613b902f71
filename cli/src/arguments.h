#pragma once
// Command-line parsing of quillmere-cli: argv in, one command (or a usage error) out.
// Pure: no I/O, no file-system access.

#include "quillmere/records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere::cli {

/// `--help`, `-h` or `help`: print the usage and succeed.
struct HelpCommand {};

/// `--version`: print the program's name and version and succeed.
struct VersionCommand {};

struct FlattenCommand {
    std::filesystem::path source;
    std::optional<std::filesystem::path> dest;
    FlattenMode mode = FlattenMode::move;
    ConflictStrategy conflict = ConflictStrategy::autoRename;
    bool byCategory = false;
    bool dryRun = false;
    bool deleteSource = false;
    std::vector<std::filesystem::path> only; ///< empty: every file found
    bool json = false;
};

struct UndoCommand {
    std::optional<std::filesystem::path> logFile; ///< absent: the newest log
    bool json = false;
};

struct LatestLogCommand {};

struct ScanCommand {
    std::filesystem::path source;
    bool json = false;
};

using Command = std::variant<HelpCommand, VersionCommand, FlattenCommand, UndoCommand, LatestLogCommand, ScanCommand>;

/// Bad arguments; `message` is one line without the program name.
struct UsageError {
    std::string message;
};

using ParseResult = std::variant<Command, UsageError>;

/// Parses the arguments after the program name. Options may come before or after the
/// positional arguments; `--name=value` and `--name value` are both accepted; `--` ends options.
ParseResult parseArguments(const std::vector<std::string>& args);

/// The usage text, ending with a line break.
std::string_view usageText();

/// "quillmere-cli <version>" and a line break.
std::string versionText();

} // namespace quillmere::cli
