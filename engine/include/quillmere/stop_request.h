#pragma once
// The one way to stop a flatten or an undo run from outside it: another thread, or a signal
// handler (every operation is a lock-free atomic).

#include <atomic>

namespace quillmere {

/// A request to stop a run, asked by the run before each file (undo: entry).
class StopRequest {
public:
    /// The run stops before its next file; the one under way is finished and recorded.
    void afterCurrentFile() noexcept { m_requested.store(true); }
    /// The run stops at once: a file under way (a long copy) is abandoned and left where it was.
    void now() noexcept
    {
        m_requested.store(true);
        m_now.store(true);
    }
    /// Withdraws both requests, for the next run.
    void clear() noexcept
    {
        m_now.store(false);
        m_requested.store(false);
    }
    /// True once either stop was asked for.
    bool requested() const noexcept { return m_requested.load(); }
    /// True once a stop at once was asked for.
    bool requestedNow() const noexcept { return m_now.load(); }
    /// The flag requestedNow() reads, for the file-system calls that poll it inside one file.
    const std::atomic<bool>* nowFlag() const noexcept { return &m_now; }

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers set these flags");
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_now{false};
};

} // namespace quillmere
