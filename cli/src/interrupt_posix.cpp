#include "interrupt_state.h"

#include "commands.h"

#include <csignal>
#include <cstddef>
#include <iterator>
#include <unistd.h>

namespace quillmere::cli {

namespace {

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t stopSignalCount = std::size(stopSignals);

struct sigaction g_previous[stopSignalCount] {};

void say(std::string_view text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

extern "C" void onStopSignal(int)
{
    // Only async-signal-safe calls here: atomic loads and exchanges, write and _exit.
    switch (interruptState::onStopRequest()) {
    case interruptState::StopAction::exitNow:
        _exit(exitInterrupted);
    case interruptState::StopAction::sayStopping:
        say(interruptState::firstRequestMessage());
        break;
    case interruptState::StopAction::sayStoppingNow:
        say(interruptState::stopNowMessage);
        break;
    case interruptState::StopAction::none:
        break;
    }
}

bool isIgnored(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

} // namespace

InterruptGuard::InterruptGuard(FirstInterrupt meaning)
{
    interruptState::arm(meaning);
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
    const bool settled = interruptState::settled();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < stopSignalCount; ++i) {
        ::sigaction(stopSignals[i], settled ? &ignore : &g_previous[i], nullptr);
    }
}

} // namespace quillmere::cli
