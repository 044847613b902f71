#include "interrupt.h"

#include "commands.h"

#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace quillmere::cli {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs lock-free flags");

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t stopSignalCount = std::size(stopSignals);

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_stopNow{false};
std::atomic<bool> g_runEnded{false};
// Set before the handler is installed and left alone while it is.
bool g_cancellable = false;
const char* g_firstMessage = "";
std::size_t g_firstMessageLength = 0;
struct sigaction g_previous[stopSignalCount] {};

constexpr char cancelMessage[] =
    "\nquillmere-cli: stopping after the current file (press Ctrl-C again to abort at once)\n";
constexpr char refuseMessage[] =
    "\nquillmere-cli: an undo cannot stop part-way; it goes on (press Ctrl-C again to abort at once)\n";
constexpr char stopNowMessage[] = "\nquillmere-cli: stopping now\n";

void say(const char* text, std::size_t length)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, length);
    (void)ignored;
}

extern "C" void onStopSignal(int)
{
    // Only async-signal-safe calls here: atomic loads and exchanges, write and _exit.
    if (g_runEnded.load()) {
        if (!g_interrupted.load()) {
            _exit(exitInterrupted);
        }
        return;
    }
    if (!g_interrupted.exchange(true)) {
        say(g_firstMessage, g_firstMessageLength);
        return;
    }
    if (!g_cancellable) {
        _exit(exitInterrupted);
    }
    if (!g_stopNow.exchange(true)) {
        say(stopNowMessage, sizeof stopNowMessage - 1);
    }
}

bool isIgnored(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

} // namespace

InterruptGuard::InterruptGuard(FirstInterrupt meaning)
{
    g_interrupted.store(false);
    g_stopNow.store(false);
    g_runEnded.store(false);
    g_cancellable = meaning == FirstInterrupt::cancel;
    g_firstMessage = g_cancellable ? cancelMessage : refuseMessage;
    g_firstMessageLength = std::strlen(g_firstMessage);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // One signal at a time: a second one waits until the first has been handled.
    sigemptyset(&action.sa_mask);
    for (const int signal : stopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < stopSignalCount; ++i) {
        ::sigaction(stopSignals[i], nullptr, &g_previous[i]);
        if (!isIgnored(g_previous[i])) {
            ::sigaction(stopSignals[i], &action, nullptr);
        }
    }
}

InterruptGuard::~InterruptGuard()
{
    // A run a signal stopped has reported and its status is settled; a late second signal must
    // not turn that into death by signal on the way out.
    const bool settled = g_runEnded.load() && g_interrupted.load();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < stopSignalCount; ++i) {
        ::sigaction(stopSignals[i], settled ? &ignore : &g_previous[i], nullptr);
    }
}

void InterruptGuard::runEnded()
{
    g_runEnded.store(true);
}

bool InterruptGuard::interrupted()
{
    return g_interrupted.load();
}

const std::atomic<bool>& InterruptGuard::stopNow()
{
    return g_stopNow;
}

} // namespace quillmere::cli
