// quillmere-cli on Windows: the arguments arrive as UTF-16, so that any file name can be given.
// Each path is taken from that form as it is; only the text for options and messages is UTF-8.

#include "program.h"
#include "standard_output.h"
#include "windows_text.h"

#include <vector>

int wmain(int argc, wchar_t** argv)
{
    namespace cli = quillmere::cli;
    cli::prepareStandardStreams();
    std::vector<cli::Argument> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back({cli::utf8FromWide(argv[i]), std::filesystem::path(argv[i])});
    }
    return cli::runProgram(args);
}
