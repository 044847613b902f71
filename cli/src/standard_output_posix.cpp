#include "standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace quillmere::cli {

namespace {

int g_failure = 0; ///< errno of the first failed write, 0 while none failed

/// Waits until a non-blocking standard output (one shared with a parent that set it so) takes
/// more; false when it cannot be waited for.
bool waitUntilWritable()
{
    pollfd target{STDOUT_FILENO, POLLOUT, 0};
    while (::poll(&target, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

void prepareStandardStreams()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

void writeStandardOutput(std::string_view text)
{
    while (g_failure == 0 && !text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            g_failure = EIO; // nothing taken: asking again would spin
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitUntilWritable()) {
                g_failure = errno;
            }
        } else if (errno != EINTR) {
            g_failure = errno;
        }
    }
}

void writeStandardError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::optional<std::string> standardOutputFailure()
{
    if (g_failure == 0) {
        return std::nullopt;
    }
    return std::string(std::strerror(g_failure));
}

} // namespace quillmere::cli
