#pragma once
// Ctrl-C handling while a run is under way. The first SIGINT only raises a flag (and says so on
// standard error); a second one ends the process at once with status 130.

namespace quillmere::cli {

class InterruptGuard {
public:
    /// What the first Ctrl-C means for the run being guarded.
    enum class FirstInterrupt {
        cancel,  ///< the run stops after the current file
        refuse,  ///< the run cannot stop part-way and goes on
    };

    /// Installs the handler; the previous one comes back on destruction.
    explicit InterruptGuard(FirstInterrupt meaning);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    /// True once a Ctrl-C has arrived while this guard was installed.
    static bool interrupted();
};

} // namespace quillmere::cli
