// quillmere-cli: parse the arguments, run one command, turn failures into exit statuses.
// Output that could not be written is a failure too: a report that never arrived must not
// look like success.

#include "arguments.h"
#include "commands.h"
#include "output.h"
#include "standard_output.h"

#include "quillmere/flatten_service.h"

#include <exception>
#include <iostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace cli = quillmere::cli;

namespace {

int dispatch(const cli::Command& command)
{
    return std::visit(
        [](const auto& parsed) -> int {
            using T = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<T, cli::HelpCommand>) {
                cli::writeStandardOutput(cli::usageText());
                return cli::exitOk;
            } else if constexpr (std::is_same_v<T, cli::VersionCommand>) {
                cli::writeStandardOutput(cli::versionText());
                return cli::exitOk;
            } else if constexpr (std::is_same_v<T, cli::FlattenCommand>) {
                return cli::runFlatten(parsed);
            } else if constexpr (std::is_same_v<T, cli::UndoCommand>) {
                return cli::runUndo(parsed);
            } else if constexpr (std::is_same_v<T, cli::LatestLogCommand>) {
                return cli::runLatestLog(parsed);
            } else {
                return cli::runScan(parsed);
            }
        },
        command);
}

/// The exit status of one command line; whether its output arrived is main's to check.
int runCommandLine(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        const cli::ParseResult parsed = cli::parseArguments(args);
        if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
            cli::reportFailure(error->message);
            std::cerr << '\n' << cli::usageText();
            return cli::exitUsage;
        }
        return dispatch(std::get<cli::Command>(parsed));
    } catch (const quillmere::FlattenError& error) {
        cli::reportFailure(error.what());
        return cli::exitFailure;
    } catch (const std::exception& error) {
        cli::reportFailure(std::string("unexpected failure: ") + error.what());
        return cli::exitFailure;
    }
}

} // namespace

int main(int argc, char** argv)
{
    cli::ignoreBrokenPipes();
    const int status = runCommandLine(argc, argv);
    if (const auto failure = cli::standardOutputFailure()) {
        cli::reportFailure("could not write to standard output: " + *failure);
        return cli::exitFailure;
    }
    return status;
}
