// Argument parsing and the mapping of a flatten command onto the engine's options, in-process.

#include "arguments.h"
#include "commands.h"

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

using Args = std::vector<std::string>;

// Unwraps two layers: the ParseResult must hold a Command rather than a UsageError, and that
// Command must hold a T. ADD_FAILURE records the failure without leaving the test, so a
// default-constructed T is returned and the caller's own checks still run on it, possibly adding
// further failures. T therefore has to be default-constructible.
template <typename T>
T parseAs(const Args& args)
{
    const ParseResult result = parseArguments(args);
    if (const auto* error = std::get_if<UsageError>(&result)) {
        ADD_FAILURE() << "unexpected usage error: " << error->message;
        return T{};
    }
    // get_if gives null when the command is of another type, where std::get would throw, so a
    // mismatch is reported as an ordinary test failure.
    const auto* command = std::get_if<T>(&std::get<Command>(result));
    if (command == nullptr) {
        ADD_FAILURE() << "parsed to another command";
        return T{};
    }
    return *command;
}

TEST(Arguments, FlattenDefaults)
{
    const auto command = parseAs<FlattenCommand>({"flatten", "photos"});
    EXPECT_EQ(command.source, "photos");
    EXPECT_FALSE(command.dest.has_value());
    EXPECT_EQ(command.mode, FlattenMode::move);
    EXPECT_EQ(command.conflict, ConflictStrategy::autoRename);
    // Joined with ||, so one flag that starts out true is enough to fail the check.
    EXPECT_FALSE(command.byCategory || command.dryRun || command.deleteSource || command.skipIdentical ||
                 command.keepFolderNames || command.json);
    EXPECT_TRUE(command.only.empty());
}

TEST(Arguments, FlattenEveryOptionInAnyOrderAndBothValueForms)
{
    // SOURCE stands between options here: --copy takes no value, so the "src" after it is the
    // positional argument. --only appears in both value forms, the separate one and the one joined
    // with '='.
    const auto command = parseAs<FlattenCommand>(
        {"flatten", "--json", "--dest=out", "--copy", "src", "--conflict", "overwrite", "--by-category", "--dry-run",
         "--delete-source", "--skip-identical", "--keep-folder-names", "--only", "src/a.jpg", "--only=src/b c.txt"});
    EXPECT_EQ(command.source, "src");
    EXPECT_EQ(command.dest, std::filesystem::path("out"));
    EXPECT_EQ(command.mode, FlattenMode::copy);
    EXPECT_EQ(command.conflict, ConflictStrategy::overwrite);
    EXPECT_TRUE(command.byCategory && command.dryRun && command.deleteSource && command.skipIdentical &&
                command.keepFolderNames && command.json);
    // Repeated --only values accumulate in command-line order, unlike a repeated --dest, which is
    // a usage error. The blank in "src/b c.txt" does not split the value.
    EXPECT_EQ(command.only, (std::vector<std::filesystem::path>{"src/a.jpg", "src/b c.txt"}));
}

TEST(Arguments, ConflictNames)
{
    // "rename" spells out what is already the default, so the "skip" line below is the one that
    // shows the value taking effect.
    EXPECT_EQ(parseAs<FlattenCommand>({"flatten", "s", "--conflict", "rename"}).conflict, ConflictStrategy::autoRename);
    EXPECT_EQ(parseAs<FlattenCommand>({"flatten", "s", "--conflict", "skip"}).conflict, ConflictStrategy::skip);
}

TEST(Arguments, DoubleDashLetsPathsStartWithADash)
{
    // --dry-run before the "--" is still read as an option; only what follows it is taken as a
    // plain argument.
    EXPECT_EQ(parseAs<FlattenCommand>({"flatten", "--dry-run", "--", "--odd"}).source, "--odd");
    EXPECT_EQ(parseAs<ScanCommand>({"scan", "--", "-x"}).source, "-x");
    // A value that looks like an option is still the option's value.
    EXPECT_EQ(parseAs<FlattenCommand>({"flatten", "s", "--dest", "--weird"}).dest, std::filesystem::path("--weird"));
}

TEST(Arguments, PathsComeFromTheArgumentsOwnFormNotFromItsText)
{
    // The text may have lost part of a name (on Windows an unpaired surrogate becomes U+FFFD);
    // the path, taken from the system's form of the argument, has not.
    const std::string lost = "\xef\xbf\xbd";
    // Each pair holds the text first and the path form second. The cases cover a positional
    // argument, a joined value, a separate value, and a joined value that itself contains '=':
    // "--only=other=x" is cut at its first '=', leaving "other=x".
    const std::vector<Argument> args = {
        {"flatten", "flatten"}, {lost, "source-name"}, {"--dest=" + lost, "--dest=dest-name"},
        {"--only", "--only"},   {lost, "only-name"},   {"--only=" + lost + "=x", "--only=other=x"},
    };
    const ParseResult result = parseArguments(args);
    // Fatal on purpose: on a UsageError the std::get below would throw instead of reporting a
    // failed check.
    ASSERT_TRUE(std::holds_alternative<Command>(result));
    const auto& command = std::get<FlattenCommand>(std::get<Command>(result));
    EXPECT_EQ(command.source, "source-name");
    EXPECT_EQ(command.dest, std::filesystem::path("dest-name"));
    EXPECT_EQ(command.only, (std::vector<std::filesystem::path>{"only-name", "other=x"}));
}

TEST(Arguments, OtherCommands)
{
    // The log file is optional for undo, whereas flatten and scan without a SOURCE are usage
    // errors.
    EXPECT_FALSE(parseAs<UndoCommand>({"undo"}).logFile.has_value());
    const auto undo = parseAs<UndoCommand>({"undo", "/logs/undo_1.json", "--json"});
    EXPECT_EQ(undo.logFile, std::filesystem::path("/logs/undo_1.json"));
    EXPECT_TRUE(undo.json);
    // The result is dropped because the check happens inside parseAs, which fails on an error or
    // another command.
    parseAs<LatestLogCommand>({"latest-log"});
    const auto scan = parseAs<ScanCommand>({"scan", "--json", "dir"});
    EXPECT_EQ(scan.source, "dir");
    EXPECT_TRUE(scan.json);
}

TEST(Arguments, HelpWinsAnywhereBeforeDoubleDash)
{
    // Several of these would be usage errors without the help flag: "flatten" alone lacks its
    // SOURCE, and --bogus is unknown even though it comes before -h.
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"help"}, Args{"flatten", "--help"},
                             Args{"flatten", "--bogus", "-h"}, Args{"scan", "x", "--help"}}) {
        const ParseResult result = parseArguments(args);
        ASSERT_TRUE(std::holds_alternative<Command>(result)) << args.back();
        EXPECT_TRUE(std::holds_alternative<HelpCommand>(std::get<Command>(result))) << args.back();
    }
    EXPECT_EQ(parseAs<ScanCommand>({"scan", "--", "--help"}).source, "--help");
}

TEST(Arguments, UsageErrors)
{
    // Each expected text is only a fragment of the message, so the wording around it may change.
    // An option with an empty value ("--dest=") and one with no value at all ("--dest" at the end)
    // give different messages, and an option valid for one command is rejected by another, as with
    // undo --dry-run.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{}, "no command"},
        {{"shuffle"}, "unknown command: shuffle"},
        {{"--verbose"}, "unknown option: --verbose"},
        {{"flatten"}, "SOURCE"},
        {{"flatten", "a", "b"}, "unexpected argument: b"},
        {{"flatten", "a", "--conflict", "merge"}, "rename, skip or overwrite"},
        {{"flatten", "a", "--conflict"}, "--conflict needs a value"},
        {{"flatten", "a", "--dest"}, "--dest needs a value"},
        {{"flatten", "a", "--dest="}, "non-empty"},
        {{"flatten", "a", "--dest", "x", "--dest", "y"}, "more than once"},
        {{"flatten", "a", "--copy=yes"}, "takes no value"},
        {{"flatten", "a", "--json=1"}, "takes no value"},
        {{"flatten", "a", "--move"}, "unknown option for flatten: --move"},
        {{"flatten", ""}, "must not be empty"},
        {{"undo", "a.json", "b.json"}, "unexpected argument"},
        {{"undo", "--dry-run"}, "unknown option for undo"},
        {{"latest-log", "x"}, "unexpected argument"},
        {{"latest-log", "--json"}, "unknown option for latest-log"},
        {{"scan"}, "SOURCE"},
        {{"scan", "a", "--copy"}, "unknown option for scan"},
    };
    for (const auto& [args, expected] : cases) {
        const ParseResult result = parseArguments(args);
        const auto* error = std::get_if<UsageError>(&result);
        // Must be fatal, since the next lines dereference the pointer.
        ASSERT_NE(error, nullptr) << "accepted: " << testing::PrintToString(args);
        EXPECT_NE(error->message.find(expected), std::string::npos) << error->message;
        // Every usage message has to fit on a single line.
        EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
    }
}

TEST(FlattenOptionsMapping, DestinationAndSourceDeletionFollowTheText)
{
    struct Case {
        std::optional<std::string> dest;
        bool deleteRequested;
        bool expectDest;
        bool expectDelete;
    };
    // Deletion is expected only when it was requested and a separate destination remains. For
    // "src" with deletion requested, the destination equals the source text, so destPath stays
    // empty and deleteSource becomes false.
    const std::vector<Case> cases = {
        {std::nullopt, true, false, false}, // no separate destination: never delete the source
        {"src", true, false, false},        // the same text is the same folder
        {"out", true, true, true},          {"out", false, true, false},
        {"src/", true, true, true}, // another text counts as another folder, as on the screen
    };
    for (const auto& c : cases) {
        FlattenCommand command;
        command.source = "src";
        if (c.dest) {
            command.dest = *c.dest;
        }
        command.deleteSource = c.deleteRequested;
        // The settings from here on differ from the command's defaults, so a field left out of the
        // mapping does not pass just because the default happened to match.
        command.mode = FlattenMode::copy;
        command.conflict = ConflictStrategy::skip;
        command.byCategory = true;
        command.dryRun = true;
        command.skipIdentical = true;
        command.keepFolderNames = true;
        const FlattenOptions options = makeFlattenOptions(command, {"src/a", "src/b"});
        const std::string label = c.dest.value_or("<none>");
        EXPECT_EQ(options.destPath.has_value(), c.expectDest) << label;
        // The check above is not fatal, and an expected-empty destPath must not be dereferenced.
        if (c.expectDest) {
            EXPECT_EQ(*options.destPath, *command.dest) << label;
        }
        EXPECT_EQ(options.deleteSource, c.expectDelete) << label;
        EXPECT_EQ(options.sourcePath, "src");
        EXPECT_EQ(options.mode, FlattenMode::copy);
        EXPECT_EQ(options.conflictStrategy, ConflictStrategy::skip);
        EXPECT_TRUE(options.organizeByCategory && options.dryRun && options.skipIdentical && options.keepFolderNames);
        // The selected paths are compared in the platform's native string type, wide on Windows
        // and narrow on POSIX, so the expected values go through std::filesystem::path too. Their
        // order must be kept.
        EXPECT_EQ(options.selectedPaths,
                  (std::vector<std::filesystem::path::string_type>{std::filesystem::path("src/a").native(),
                                                                   std::filesystem::path("src/b").native()}));
    }
}

} // namespace
} // namespace quillmere::cli
