/*
 * Turns a command line into one typed command or a usage error, and builds the help and version
 * texts. parseArguments looks for help and version flags first, then picks a parser by the first
 * word. That parser hands two callbacks to walkTokens, which reads the remaining tokens through a
 * TokenWalker and stops at the first error; a required path is checked after the walk. Each
 * argument travels as text, used for matching and messages, and as a path, which is what ends up
 * in the command. Tokens and values are views of the arguments' text, so the argument list must
 * outlive the parse.
 */
#include "arguments.h"

#include "quillmere/build_info.h"
#include "quillmere/conflict_policy.h"
#include "quillmere/paths.h"

#include <cstddef>

namespace quillmere::cli {

namespace {

// "@CONFLICT@" and "@CONFLICT_DEFAULT@" stand for the strategies' words, from their table.
constexpr std::string_view usageTemplate =
    "Usage:\n"
    "  quillmere-cli flatten SOURCE [--dest DIR] [--copy] [--conflict @CONFLICT@]\n"
    "                               [--by-category] [--dry-run] [--delete-source]\n"
    "                               [--skip-identical] [--keep-folder-names]\n"
    "                               [--only PATH]... [--json]\n"
    "  quillmere-cli undo [LOGFILE] [--json]\n"
    "  quillmere-cli latest-log\n"
    "  quillmere-cli history [--json]\n"
    "  quillmere-cli forget LOGFILE\n"
    "  quillmere-cli scan SOURCE [--json]\n"
    "  quillmere-cli --help\n"
    "  quillmere-cli --version\n"
    "\n"
    "Commands:\n"
    "  flatten     Move (or copy) every file below SOURCE into one folder.\n"
    "  undo        Put back the files of one run; default: the newest with anything left.\n"
    "  latest-log  Print the path of the newest undo log (exit 1 when there is none).\n"
    "  history     List the recorded runs, newest first: time, state, mode, counts, folders.\n"
    "  forget      Set a run aside: its log goes to the trash, its files stay where they are.\n"
    "  scan        List the files below SOURCE: size, category, relative path.\n"
    "\n"
    "Flatten options:\n"
    "  --dest DIR         Destination folder (default: SOURCE itself).\n"
    "  --copy             Copy instead of move.\n"
    "  --conflict WHAT    When a name is taken: @CONFLICT_DEFAULT@.\n"
    "  --by-category      Sort into Images, Videos, Audio, Documents, Archives, Others.\n"
    "  --dry-run          Report what would happen; change nothing.\n"
    "  --delete-source    Move SOURCE to the trash afterwards if nothing failed (needs a\n"
    "                     different --dest).\n"
    "  --skip-identical   Keep a file once when its name is taken by the same bytes: a move\n"
    "                     sends the duplicate to the trash (undo brings it back), a copy\n"
    "                     leaves it out.\n"
    "  --keep-folder-names  Name each file by its folders too: a/b/c.jpg becomes\n"
    "                     \"a - b - c.jpg\".\n"
    "  --only PATH        Handle only this file; repeat for more (default: every file).\n"
    "  --json             Print the result as one JSON object.\n"
    "\n"
    "Ctrl-C, SIGTERM or SIGHUP during a flatten stops it after the current file, a second\n"
    "one at once; the undo log keeps what was done.\n"
    "Exit status: 0 no errors, 1 some files failed or the run was refused,\n"
    "2 bad arguments, the operation failed as a whole or the output could not be written,\n"
    "130 the flatten was stopped.\n";

/// A positional argument or the value of an option: its text, and the path it names.
struct Value {
    // Only a view of the argument, while the path beside it is a copy of its own.
    std::string_view text;
    std::filesystem::path path;
};

/// One option token split into its name and, for `--name=value`, its inline value.
struct OptionToken {
    std::string_view name;
    // Empty for `--dest`, but present with empty text for `--dest=`. The callers rely on this
    // difference to reject `--json=` and to report an empty value instead of a missing one.
    std::optional<Value> inlineValue;
};

// Splits at the first '=' only, so a value may contain more of them: `--dest=/a=b` gives the name
// `--dest` and the value `/a=b`.
OptionToken splitOption(const Argument& argument)
{
    const std::string_view token = argument.text;
    const auto eq = token.find('=');
    if (eq == std::string_view::npos) {
        return {token, std::nullopt};
    }
    // The text's first '=' is the native form's first '=' too: the conversion keeps ASCII as it is.
    const auto& native = argument.path.native();
    const auto nativeEq = native.find(std::filesystem::path::value_type('='));
    // The path is cut from the native form, not converted back from the text, so it keeps the
    // characters exactly as they were passed.
    return {token.substr(0, eq), Value{token.substr(eq + 1), std::filesystem::path(native.substr(nativeEq + 1))}};
}

bool isHelp(std::string_view token)
{
    return token == "--help" || token == "-h";
}

/// Whether a token before the first `--` satisfies `matches`.
template <class Matches>
bool anyOption(const std::vector<Argument>& args, Matches matches)
{
    // Starts at the first token, so `--help` also works in place of a command. Option values are
    // not told apart here: `flatten a --dest --help` asks for help.
    for (const auto& argument : args) {
        if (argument.text == "--") {
            return false;
        }
        if (matches(argument.text)) {
            return true;
        }
    }
    return false;
}

/// Walks the tokens after the command name, handing options and positionals to the caller.
class TokenWalker {
public:
    // Index 0 holds the command name, so reading starts at 1.
    explicit TokenWalker(const std::vector<Argument>& args) : m_args(args), m_index(1) {}

    bool done() const { return m_index >= m_args.size(); }

    /// The next token, or nothing when the last token was a `--`; `isOption` tells whether
    /// the token is to be read as an option.
    const Argument* next(bool& isOption)
    {
        // Reads without a range check; the caller must have seen done() return false.
        const Argument* token = &m_args[m_index++];
        // Only the first `--` is swallowed. After it every token is positional, a second `--`
        // included, which lets a path begin with a dash.
        if (!m_optionsEnded && token->text == "--") {
            m_optionsEnded = true;
            if (done()) {
                return nullptr;
            }
            token = &m_args[m_index++];
        }
        const std::string_view text = token->text;
        // A lone "-" and an empty token count as positionals.
        isOption = !m_optionsEnded && text.size() > 1 && text.front() == '-';
        return token;
    }

    /// The value of an option: inline after '=' or the following token.
    std::optional<Value> value(const OptionToken& option)
    {
        // An inline value wins even when its text is empty, so the following token is left for the
        // next step.
        if (option.inlineValue) {
            return option.inlineValue;
        }
        if (done()) {
            return std::nullopt;
        }
        // The following token is taken whatever it looks like: `--dest --copy` names a folder
        // "--copy", and a `--` read here does not end the options.
        const Argument& argument = m_args[m_index++];
        return Value{argument.text, argument.path};
    }

private:
    const std::vector<Argument>& m_args;
    // The next unread token. Both next() and value() move it on, so a token used as an option's
    // value is not seen again as an argument.
    std::size_t m_index;
    bool m_optionsEnded = false;
};

// The strategies' words joined as "a|b|c", or as "a, b or c" in a sentence.
std::string conflictWords(std::string_view between, std::string_view last)
{
    std::string words;
    const auto strategies = conflictStrategies();
    for (std::size_t i = 0; i < strategies.size(); ++i) {
        if (i > 0) {
            // The separator before the final word differs: three words with ", " and " or " become
            // "a, b or c". A single word gets no separator.
            words += i + 1 == strategies.size() ? last : between;
        }
        words += strategies[i].word;
    }
    return words;
}

UsageError unknownOption(std::string_view command, std::string_view name)
{
    return {"unknown option for " + std::string(command) + ": " + std::string(name)};
}

UsageError missingValue(std::string_view name)
{
    return {"option " + std::string(name) + " needs a value"};
}

UsageError flagWithValue(std::string_view name)
{
    return {"option " + std::string(name) + " takes no value"};
}

UsageError extraArgument(std::string_view token)
{
    return {"unexpected argument: " + std::string(token)};
}

using TokenError = std::optional<UsageError>;

/// Walks the tokens after the command name: each positional goes to `onPositional`, each option
/// (split at '=') to `onOption` with the walker for reading its value. The first error ends it.
template <class OnPositional, class OnOption>
TokenError walkTokens(const std::vector<Argument>& args, OnPositional onPositional, OnOption onOption)
{
    TokenWalker walker(args);
    while (!walker.done()) {
        bool isOption = false;
        // Null means that a closing `--` was the last token, which is allowed and simply ends the
        // walk.
        const Argument* next = walker.next(isOption);
        if (next == nullptr) {
            break;
        }
        // An empty result means carry on. The option callback may read a value from the walker, so
        // the next round starts after that value.
        TokenError error =
            isOption ? onOption(splitOption(*next), walker) : onPositional(Value{next->text, next->path});
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

/// Takes a command's one positional path into `slot`; a second one, or an empty one, is an error.
TokenError takePath(std::optional<std::filesystem::path>& slot, const Value& token, std::string_view label)
{
    // Checked before the empty test, so any second path is reported as unexpected: `scan a b`
    // complains about "b".
    if (slot) {
        return extraArgument(token.text);
    }
    // Catches an empty quoted argument, as a shell passes for an unset variable, before it can
    // become an empty path.
    if (token.text.empty()) {
        return UsageError{std::string(label) + " must not be empty"};
    }
    slot = token.path;
    return std::nullopt;
}

/// Sets a flag option, which takes no value.
TokenError takeFlag(const OptionToken& option, bool& target)
{
    // Rejects `--json=` as well as `--json=yes`. Giving a plain flag twice is accepted, since it
    // only sets true again.
    if (option.inlineValue) {
        return flagWithValue(option.name);
    }
    target = true;
    return std::nullopt;
}

/// For commands whose only option is `--json`.
auto jsonOnly(std::string_view command, bool& json)
{
    // Holds a reference to the caller's flag and a view of the command name, so the returned
    // callback must not outlive either. The callers pass it straight to walkTokens.
    return [command, &json](const OptionToken& option, TokenWalker&) -> TokenError {
        if (option.name != "--json") {
            return unknownOption(command, option.name);
        }
        return takeFlag(option, json);
    };
}

ParseResult parseFlatten(const std::vector<Argument>& args)
{
    FlattenCommand command;
    // Kept apart from the command so that a missing SOURCE can be told from a given one once the
    // walk is over.
    std::optional<std::filesystem::path> source;
    const auto onOption = [&command](const OptionToken& option, TokenWalker& walker) -> TokenError {
        if (option.name == "--json") {
            return takeFlag(option, command.json);
        }
        if (option.name == "--by-category") {
            return takeFlag(option, command.byCategory);
        }
        if (option.name == "--dry-run") {
            return takeFlag(option, command.dryRun);
        }
        if (option.name == "--delete-source") {
            return takeFlag(option, command.deleteSource);
        }
        if (option.name == "--skip-identical") {
            return takeFlag(option, command.skipIdentical);
        }
        if (option.name == "--keep-folder-names") {
            return takeFlag(option, command.keepFolderNames);
        }
        if (option.name == "--copy") {
            // Only gives takeFlag something to set, so that `--copy=x` is refused like any other
            // flag with a value; the real result is the mode set below.
            bool copy = false;
            if (auto error = takeFlag(option, copy)) {
                return error;
            }
            command.mode = FlattenMode::copy;
            return std::nullopt;
        }
        // Unknown names are turned away before a value is read. A mistyped option at the end of
        // the line is thus called unknown, not short of a value, and does not swallow the token
        // after it.
        if (option.name != "--dest" && option.name != "--only" && option.name != "--conflict") {
            return unknownOption("flatten", option.name);
        }

        const auto value = walker.value(option);
        if (!value) {
            return missingValue(option.name);
        }
        // Covers both `--dest=` and `--dest ""`, for all three options that take a value.
        if (value->text.empty()) {
            return UsageError{"option " + std::string(option.name) + " needs a non-empty value"};
        }
        if (option.name == "--dest") {
            // A second `--dest` is an error, while `--only` collects its paths in order and a
            // repeated `--conflict` lets the last one win.
            if (command.dest) {
                return UsageError{"option --dest given more than once"};
            }
            command.dest = value->path;
        } else if (option.name == "--only") {
            command.only.push_back(value->path);
        } else {
            const auto strategy = conflictStrategyFromWord(value->text);
            if (!strategy) {
                // The accepted words come from the strategy table, so the message follows when a
                // strategy is added.
                return UsageError{"--conflict must be " + conflictWords(", ", " or ") + ", not '" +
                                  std::string(value->text) + "'"};
            }
            command.conflict = *strategy;
        }
        return std::nullopt;
    };
    const auto onPositional = [&source](const Value& token) { return takePath(source, token, "SOURCE"); };
    if (auto error = walkTokens(args, onPositional, onOption)) {
        return *error;
    }
    // Can only be decided after the walk, because options may stand before or after SOURCE.
    if (!source) {
        return UsageError{"flatten needs a SOURCE folder"};
    }
    command.source = std::move(*source);
    return Command{std::move(command)};
}

ParseResult parseUndo(const std::vector<Argument>& args)
{
    UndoCommand command;
    // Fills the optional log file directly. Without a LOGFILE it stays empty and no error is
    // raised, since undo has a default run.
    const auto onPositional = [&command](const Value& token) { return takePath(command.logFile, token, "LOGFILE"); };
    if (auto error = walkTokens(args, onPositional, jsonOnly("undo", command.json))) {
        return *error;
    }
    return Command{std::move(command)};
}

ParseResult parseLatestLog(const std::vector<Argument>& args)
{
    // This command takes nothing, so the walk only serves to reject whatever follows the name; a
    // bare closing `--` still passes.
    const auto onPositional = [](const Value& token) -> TokenError { return extraArgument(token.text); };
    const auto onOption = [](const OptionToken& option, TokenWalker&) -> TokenError {
        return unknownOption("latest-log", option.name);
    };
    if (auto error = walkTokens(args, onPositional, onOption)) {
        return *error;
    }
    return Command{LatestLogCommand{}};
}

ParseResult parseHistory(const std::vector<Argument>& args)
{
    HistoryCommand command;
    const auto onPositional = [](const Value& token) -> TokenError { return extraArgument(token.text); };
    if (auto error = walkTokens(args, onPositional, jsonOnly("history", command.json))) {
        return *error;
    }
    return Command{command};
}

ParseResult parseForget(const std::vector<Argument>& args)
{
    std::optional<std::filesystem::path> logFile;
    const auto onPositional = [&logFile](const Value& token) { return takePath(logFile, token, "LOGFILE"); };
    const auto onOption = [](const OptionToken& option, TokenWalker&) -> TokenError {
        return unknownOption("forget", option.name);
    };
    if (auto error = walkTokens(args, onPositional, onOption)) {
        return *error;
    }
    // Unlike undo, this command has no default run, so the log must be named.
    if (!logFile) {
        return UsageError{"forget needs a LOGFILE"};
    }
    return Command{ForgetCommand{std::move(*logFile)}};
}

ParseResult parseScan(const std::vector<Argument>& args)
{
    ScanCommand command;
    std::optional<std::filesystem::path> source;
    const auto onPositional = [&source](const Value& token) { return takePath(source, token, "SOURCE"); };
    if (auto error = walkTokens(args, onPositional, jsonOnly("scan", command.json))) {
        return *error;
    }
    if (!source) {
        return UsageError{"scan needs a SOURCE folder"};
    }
    command.source = std::move(*source);
    return Command{std::move(command)};
}

} // namespace

std::vector<Argument> argumentsFromUtf8(const std::vector<std::string>& texts)
{
    std::vector<Argument> arguments;
    arguments.reserve(texts.size());
    for (const auto& text : texts) {
        // Text and path come from the same string here. A caller that has native paths can use the
        // other overload of parseArguments and skip this conversion.
        arguments.push_back({text, pathFromUtf8(text)});
    }
    return arguments;
}

ParseResult parseArguments(const std::vector<std::string>& args)
{
    return parseArguments(argumentsFromUtf8(args));
}

ParseResult parseArguments(const std::vector<Argument>& args)
{
    // Must come first, because front() below needs at least one argument.
    if (args.empty()) {
        return UsageError{"no command given"};
    }
    // Help, then version, wins wherever it appears before a `--`.
    if (anyOption(args, isHelp)) {
        // Returned before any other check, so `flatten --bogus --help` shows the help and not an
        // error.
        return Command{HelpCommand{}};
    }
    if (anyOption(args, [](std::string_view token) { return token == "--version"; })) {
        return Command{VersionCommand{}};
    }
    // Only the first token can name the command. In `--json scan a` the option comes first, so the
    // result is "unknown option: --json".
    const std::string_view name = args.front().text;
    if (name == "help") {
        return Command{HelpCommand{}};
    }
    if (name == "flatten") {
        return parseFlatten(args);
    }
    if (name == "undo") {
        return parseUndo(args);
    }
    if (name == "latest-log") {
        return parseLatestLog(args);
    }
    if (name == "history") {
        return parseHistory(args);
    }
    if (name == "forget") {
        return parseForget(args);
    }
    if (name == "scan") {
        return parseScan(args);
    }
    // The empty test guards front(); an empty first argument falls through to "unknown command".
    if (!name.empty() && name.front() == '-') {
        return UsageError{"unknown option: " + std::string(name)};
    }
    return UsageError{"unknown command: " + std::string(name)};
}

std::string_view usageText()
{
    // Built once, on the first call, and kept until the program ends, so the returned view stays
    // valid for every caller.
    static const std::string usage = [] {
        std::string text(usageTemplate);
        const auto fill = [&text](std::string_view mark, const std::string& words) {
            // The mark must occur in the template, or replace() throws for a position out of
            // range. The closing '@' keeps "@CONFLICT@" from matching inside "@CONFLICT_DEFAULT@",
            // so the order of the two fills does not matter.
            text.replace(text.find(mark), mark.size(), words);
        };
        fill("@CONFLICT@", conflictWords("|", "|"));
        std::string withDefault = conflictWords(", ", " or ");
        // The table's first strategy counts as the default. Its word opens the joined text, so its
        // length is the place to insert: "a, b or c" becomes "a (default), b or c".
        withDefault.insert(conflictStrategies().front().word.size(), " (default)");
        fill("@CONFLICT_DEFAULT@", withDefault);
        return text;
    }();
    return usage;
}

std::string versionText()
{
    return std::string("quillmere-cli ") + buildInfo::version + '\n';
}

} // namespace quillmere::cli
