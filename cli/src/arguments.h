#pragma once
// Command-line parsing of quillmere-cli: arguments in, one command (or a usage error) out.
// Pure: no I/O, no file-system access.
// Each argument comes as text and as the path it names: options and messages use the text, while
// paths are taken from the system's own form of the argument, so any file name reaches the engine
// unchanged (on Windows a UTF-16 name that UTF-8 text could not hold, too).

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
    bool skipIdentical = false;
    bool keepFolderNames = false;
    std::vector<std::filesystem::path> only; ///< empty: every file found
    bool json = false;
};

struct UndoCommand {
    std::optional<std::filesystem::path> logFile; ///< absent: the newest log
    bool json = false;
};

struct LatestLogCommand {};

/// `history`: the recorded runs, newest first.
struct HistoryCommand {
    bool json = false;
};

/// `forget LOGFILE`: set a run aside; its log goes to the trash.
struct ForgetCommand {
    std::filesystem::path logFile;
};

struct ScanCommand {
    std::filesystem::path source;
    bool json = false;
};

using Command = std::variant<HelpCommand, VersionCommand, FlattenCommand, UndoCommand, LatestLogCommand, HistoryCommand,
                             ForgetCommand, ScanCommand>;

/// Bad arguments; `message` is one line without the program name.
struct UsageError {
    std::string message;
};

using ParseResult = std::variant<Command, UsageError>;

/// One command-line argument.
struct Argument {
    std::string text;           ///< UTF-8 for matching and messages (on POSIX the bytes as given)
    std::filesystem::path path; ///< the same argument in the system's own form
};

/// Arguments given as UTF-8 texts (on POSIX as bytes); each names the path pathFromUtf8 gives.
std::vector<Argument> argumentsFromUtf8(const std::vector<std::string>& texts);

/// Parses the arguments after the program name. Options may come before or after the
/// positional arguments; `--name=value` and `--name value` are both accepted; `--` ends options.
ParseResult parseArguments(const std::vector<Argument>& args);
/// parseArguments on argumentsFromUtf8(args).
ParseResult parseArguments(const std::vector<std::string>& args);

/// The usage text, ending with a line break.
std::string_view usageText();

/// "quillmere-cli <version>" and a line break.
std::string versionText();

} // namespace quillmere::cli
