#pragma once
// An engine for tests of the screen: the real one, except that a run can be held at a chosen
// point, to look at the screen (or close it) while the run is going.

#include "controller/flatten_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace qmtest {

using quillmere::FlattenOptions;
using quillmere::FlattenProgress;
using quillmere::FlattenResult;
using quillmere::ProgressCallback;
using quillmere::StopRequest;
using quillmere::UndoOptions;
using quillmere::UndoResult;
using quillmere::ui::FlattenEngine;

/// The real engine, except that a flatten run waits before its file number `holdAt` (1-based)
/// and an undo run waits after its opening report, until released or cancelled.
class HeldEngine : public FlattenEngine {
public:
    explicit HeldEngine(int holdAt) : m_holdAt(holdAt) {}

    FlattenResult flatten(const FlattenOptions& options, const ProgressCallback& onProgress) const override
    {
        // The report with `holdAt - 1` files handled comes just before file `holdAt` is begun.
        return FlattenEngine::flatten(options, [&](const FlattenProgress& progress) {
            onProgress(progress);
            if (progress.current() == m_holdAt - 1) {
                hold(options.stop);
            }
        });
    }

    UndoResult undo(const UndoOptions& options, const ProgressCallback& onProgress) const override
    {
        bool first = true;
        return FlattenEngine::undo(options, [&](const FlattenProgress& progress) {
            onProgress(progress);
            if (std::exchange(first, false)) {
                hold(options.stop);
            }
        });
    }

    /// Lets a held run go on.
    void release() const
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    /// True while a run is held.
    bool holding() const { return m_holding; }

private:
    void hold(const StopRequest* stop) const
    {
        m_holding = true;
        std::unique_lock lock(m_mutex);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The stop flag is not a condition variable: look at it a few times a second.
        while (!m_released && !(stop && stop->requested()) && std::chrono::steady_clock::now() < giveUp) {
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
        }
        m_holding = false;
    }

    int m_holdAt;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    mutable bool m_released = false;
    mutable std::atomic<bool> m_holding{false};
};

} // namespace qmtest
