/*
 * Asks the system about the standard streams afresh on each call.
 */
#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quillmere::cli {

bool stdoutShowsColour()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

bool stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::size_t terminalWidth()
{
    winsize size{};
    // A reported width of zero columns counts as unknown.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

} // namespace quillmere::cli
