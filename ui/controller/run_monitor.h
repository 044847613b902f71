#pragma once
// What a flatten or undo run's worker thread and the GUI thread share while the run goes on: the
// request to stop, and the newest progress report, which the GUI thread takes at frame rate.

#include "quillmere/records.h"
#include "quillmere/stop_request.h"

#include <mutex>
#include <optional>
#include <utility>

namespace quillmere::ui {

class RunMonitor {
public:
    /// Asks the run to stop before its next file; any thread.
    void requestStop() { m_stop.afterCurrentFile(); }
    /// The stop the run is given; any thread.
    const StopRequest& stop() const { return m_stop; }

    /// Keeps `progress` as the newest report, replacing one not taken yet; the worker calls it.
    void report(const FlattenProgress& progress)
    {
        std::lock_guard lock(m_mutex);
        m_latest = progress;
    }

    /// The newest report not taken yet, or nothing; the GUI thread calls it.
    std::optional<FlattenProgress> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_latest, std::nullopt);
    }

private:
    StopRequest m_stop;
    std::mutex m_mutex;
    std::optional<FlattenProgress> m_latest;
};

} // namespace quillmere::ui
