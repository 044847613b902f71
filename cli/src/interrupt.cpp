/*
 * Decides what each stop request means, through flags shared by the run and the platform's
 * handler. arm resets them before the handler is installed, onStopRequest moves them on with each
 * request, and runEnded closes the run. The flags are process-wide, so only one guard can be in
 * use at a time.
 */
#include "interrupt_state.h"

#include "quillmere/stop_request.h"

#include <atomic>

namespace quillmere::cli {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs lock-free flags");

std::atomic<bool> g_interrupted{false};
StopRequest g_stop;
std::atomic<bool> g_runEnded{false};
// Set before the handler is installed and left alone while it is.
bool g_cancellable = false;

constexpr std::string_view cancelMessage =
    "\nquillmere-cli: stopping after the current file (press Ctrl-C again to abort at once)\n";
constexpr std::string_view refuseMessage =
    "\nquillmere-cli: an undo cannot stop part-way; it goes on (press Ctrl-C again to abort at once)\n";

} // namespace

namespace interruptState {

void arm(InterruptGuard::FirstInterrupt meaning)
{
    g_interrupted.store(false);
    g_stop.clear();
    g_runEnded.store(false);
    g_cancellable = meaning == InterruptGuard::FirstInterrupt::cancel;
}

StopAction onStopRequest()
{
    // Once the run has ended, only the past matters: with no earlier request the process leaves at
    // once, otherwise the report is left to finish.
    if (g_runEnded.load()) {
        return g_interrupted.load() ? StopAction::none : StopAction::exitNow;
    }
    // exchange returns the old value, so exactly one request is taken as the first, even if two
    // arrive on different threads.
    if (!g_interrupted.exchange(true)) {
        if (g_cancellable) {
            g_stop.afterCurrentFile();
        }
        return StopAction::sayStopping;
    }
    if (!g_cancellable) {
        return StopAction::exitNow;
    }
    // From the third request on there is nothing left to ask for.
    if (g_stop.requestedNow()) {
        return StopAction::none;
    }
    g_stop.now();
    return StopAction::sayStoppingNow;
}

std::string_view firstRequestMessage()
{
    return g_cancellable ? cancelMessage : refuseMessage;
}

bool settled()
{
    return g_runEnded.load() && g_interrupted.load();
}

} // namespace interruptState

void InterruptGuard::runEnded()
{
    g_runEnded.store(true);
}

bool InterruptGuard::interrupted()
{
    return g_interrupted.load();
}

const StopRequest& InterruptGuard::stop()
{
    return g_stop;
}

} // namespace quillmere::cli
