// quillmere-cli: parse the arguments, run one command, turn failures into exit statuses.

#include "arguments.h"
#include "commands.h"
#include "output.h"

#include "quillmere/flatten_service.h"

#include <exception>
#include <iostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace cli = quillmere::cli;

namespace {

int dispatch(const cli::Command& command) {
    return std::visit(
        [](const auto& parsed) -> int {
            using T = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<T, cli::HelpCommand>) {
                std::cout << cli::usageText() << std::flush;
                return cli::kExitOk;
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

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        const cli::ParseResult parsed = cli::parseArguments(args);
        if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
            cli::reportFailure(error->message);
            std::cerr << '\n' << cli::usageText();
            return cli::kExitUsage;
        }
        return dispatch(std::get<cli::Command>(parsed));
    } catch (const quillmere::FlattenError& error) {
        cli::reportFailure(error.what());
        return cli::kExitFailure;
    } catch (const std::exception& error) {
        cli::reportFailure(std::string("unexpected failure: ") + error.what());
        return cli::kExitFailure;
    }
}
