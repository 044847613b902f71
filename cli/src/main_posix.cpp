// quillmere-cli on POSIX: the arguments are bytes, and so are file names.

#include "program.h"
#include "standard_output.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    namespace cli = quillmere::cli;
    cli::prepareStandardStreams();
    const std::vector<std::string> texts(argv + (argc > 0 ? 1 : 0), argv + argc);
    return cli::runProgram(cli::argumentsFromUtf8(texts));
}
