// Output that could not be written is a failure too: a report that never arrived must not look
// like success.

#include "program.h"

#include "commands.h"
#include "output.h"
#include "standard_output.h"

#include "quillmere/flatten_service.h"

#include <exception>
#include <string>
#include <type_traits>
#include <variant>

namespace quillmere::cli {

namespace {

// Chooses the handler by the type the variant holds. Help and version text are written here and
// succeed at once; the other commands decide their own exit status.
int dispatch(const Command& command)
{
    return std::visit(
        [](const auto& parsed) -> int {
            using T = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<T, HelpCommand>) {
                writeStandardOutput(usageText());
                return exitOk;
            } else if constexpr (std::is_same_v<T, VersionCommand>) {
                writeStandardOutput(versionText());
                return exitOk;
            } else if constexpr (std::is_same_v<T, FlattenCommand>) {
                return runFlatten(parsed);
            } else if constexpr (std::is_same_v<T, UndoCommand>) {
                return runUndo(parsed);
            } else if constexpr (std::is_same_v<T, LatestLogCommand>) {
                return runLatestLog(parsed);
            } else if constexpr (std::is_same_v<T, HistoryCommand>) {
                return runHistory(parsed);
            } else if constexpr (std::is_same_v<T, ForgetCommand>) {
                return runForget(parsed);
            } else {
                // Takes each alternative not named above, so a new command type without its own
                // branch lands here and compiles only if runScan accepts it.
                return runScan(parsed);
            }
        },
        command);
}

/// The exit status of one command line; whether its output arrived is runProgram's to check.
int runCommandLine(const std::vector<Argument>& args)
{
    // Parsing sits inside the try as well, so an exception it throws also ends as an exit status.
    try {
        const ParseResult parsed = parseArguments(args);
        if (const auto* error = std::get_if<UsageError>(&parsed)) {
            reportFailure(error->message);
            // The usage text goes to standard error, which keeps standard output free of anything
            // but a command's own output.
            writeStandardError("\n" + std::string(usageText()));
            return exitUsage;
        }
        return dispatch(std::get<Command>(parsed));
    } catch (const FlattenError& error) {
        // Handlers are tried in order, so this one stands before the general one and shows its
        // message without the "unexpected failure" prefix.
        reportFailure(error.what());
        return exitFailure;
    } catch (const std::exception& error) {
        reportFailure(std::string("unexpected failure: ") + error.what());
        return exitFailure;
    }
}

} // namespace

int runProgram(const std::vector<Argument>& args)
{
    const int status = runCommandLine(args);
    // Checked only after the command has returned, since a failed write is remembered rather than
    // thrown. It overrides the status: a run that returned exitOk still ends with exitFailure.
    if (const auto failure = standardOutputFailure()) {
        reportFailure("could not write to standard output: " + *failure);
        return exitFailure;
    }
    return status;
}

} // namespace quillmere::cli
