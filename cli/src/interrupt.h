#pragma once
// Stop requests while a run is under way: on POSIX the signals SIGINT, SIGTERM and SIGHUP (Ctrl-C,
// a closed terminal and a plain kill), on Windows the console's Ctrl-C and Ctrl-Break. The first
// request only raises a flag (and says so on standard error). A second one ends a run that cannot
// stop part-way at once, with status 130; a run that can is only told to stop now, as ending the
// process there would lose the undo log of what already moved. A signal ignored when the guard is
// installed (nohup, a script's background job) stays ignored, as does Ctrl-C on Windows for a
// process started without it.
// The two-step meaning lives in interrupt.cpp; its delivery in interrupt_posix.cpp and
// interrupt_win32.cpp.

#include "quillmere/stop_request.h"

namespace quillmere::cli {

class InterruptGuard {
public:
    /// What the first signal means for the run being guarded.
    enum class FirstInterrupt {
        cancel, ///< the run stops after the current file; a second signal stops it at once
        refuse, ///< the run cannot stop part-way and goes on; a second signal exits with 130
    };

    /// Installs the handler; the previous ones come back on destruction, except after a run
    /// that a request stopped: then further requests are ignored until the process leaves.
    explicit InterruptGuard(FirstInterrupt meaning);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    /// The run has returned and its report follows. A request now ends the process at once with
    /// status 130, unless one has already asked the run to stop: that run's report, the only
    /// account of what it did, is printed whole.
    void runEnded();

    /// True once a request has arrived while this guard was installed.
    static bool interrupted();
    /// The stop a cancellable run is given: asked after the current file at the first request,
    /// at once at the second.
    static const StopRequest& stop();
};

} // namespace quillmere::cli
