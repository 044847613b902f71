#pragma once
// The two-step meaning of stop requests, shared by the POSIX signal handler and the Windows
// console control handler. Lock-free atomics only: safe inside a signal handler.

#include "interrupt.h"

#include <string_view>

namespace quillmere::cli::interruptState {

/// What a handler does about one stop request.
enum class StopAction {
    none,           ///< nothing more to do
    sayStopping,    ///< print firstRequestMessage()
    sayStoppingNow, ///< print stopNowMessage
    exitNow,        ///< end the process at once with exitInterrupted
};

/// Clears the flags for a new run and sets what its first request means; called before the
/// handler is installed.
void arm(InterruptGuard::FirstInterrupt meaning);

/// Records one stop request and tells the handler what to do about it.
StopAction onStopRequest();

/// The notice of the first request for the armed run, with its line breaks.
std::string_view firstRequestMessage();

inline constexpr std::string_view stopNowMessage = "\nquillmere-cli: stopping now\n";

/// True once a run that a request stopped has ended: its status is settled, and later requests
/// must not change it.
bool settled();

} // namespace quillmere::cli::interruptState
