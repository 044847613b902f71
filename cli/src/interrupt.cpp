#include "interrupt.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace quillmere::cli {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

std::atomic<bool> g_interrupted{false};
// Set before the handler is installed and left alone while it is.
const char* g_firstMessage = "";
std::size_t g_firstMessageLength = 0;
struct sigaction g_previous {};

constexpr char kCancelMessage[] =
    "\nquillmere-cli: stopping after the current file (press Ctrl-C again to abort at once)\n";
constexpr char kRefuseMessage[] =
    "\nquillmere-cli: an undo cannot stop part-way; it goes on (press Ctrl-C again to abort at once)\n";

extern "C" void onInterrupt(int) {
    // Only async-signal-safe calls here: an atomic exchange, write and _exit.
    if (g_interrupted.exchange(true)) _exit(130);
    const ssize_t ignored = ::write(STDERR_FILENO, g_firstMessage, g_firstMessageLength);
    (void)ignored;
}

} // namespace

InterruptGuard::InterruptGuard(FirstInterrupt meaning) {
    g_interrupted.store(false);
    g_firstMessage = meaning == FirstInterrupt::cancel ? kCancelMessage : kRefuseMessage;
    g_firstMessageLength = std::strlen(g_firstMessage);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_previous);
}

InterruptGuard::~InterruptGuard() { ::sigaction(SIGINT, &g_previous, nullptr); }

bool InterruptGuard::interrupted() { return g_interrupted.load(); }

} // namespace quillmere::cli
