#include "interrupt_win32.h"

#include "commands.h"
#include "interrupt_state.h"
#include "standard_output.h"

#include "quillmere/windows_api.h"

#include <cstdlib>

namespace quillmere::cli {

namespace {

BOOL WINAPI onConsoleControl(DWORD event)
{
    return handleConsoleControl(event) ? TRUE : FALSE;
}

} // namespace

bool handleConsoleControl(unsigned long event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return false;
    }
    // The system runs this on a thread of its own, so any call is allowed here.
    switch (interruptState::onStopRequest()) {
    case interruptState::StopAction::exitNow:
        std::_Exit(exitInterrupted);
    case interruptState::StopAction::sayStopping:
        writeStandardError(interruptState::firstRequestMessage());
        break;
    case interruptState::StopAction::sayStoppingNow:
        writeStandardError(interruptState::stopNowMessage);
        break;
    case interruptState::StopAction::none:
        break;
    }
    return true;
}

InterruptGuard::InterruptGuard(FirstInterrupt meaning)
{
    interruptState::arm(meaning);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

InterruptGuard::~InterruptGuard()
{
    // After a run a request stopped, the handler stays and takes further requests as settled:
    // a late second Ctrl-C must not turn the reported status into a killed process.
    if (!interruptState::settled()) {
        SetConsoleCtrlHandler(onConsoleControl, FALSE);
    }
}

} // namespace quillmere::cli
