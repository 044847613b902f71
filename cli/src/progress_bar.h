#pragma once
// The live progress line on standard error: "[#####.....]  12/40  name", redrawn in place
// at most about ten times a second and erased when the run ends. Uses only '\r' and blanks,
// no escape codes.

#include "quillmere/records.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillmere::cli {

/// The progress line for `current` of `total` and the file just handled (its control
/// characters escaped), at most `width` columns wide (counted in code points). No '\r', no
/// line break.
std::string renderProgressLine(std::int64_t current, std::int64_t total, std::string_view fileName, std::size_t width);

class ProgressBar {
public:
    /// Draws only when `enabled` (callers pass stderrIsTerminal()).
    explicit ProgressBar(bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    /// Takes a report; redraws when the last draw is at least 100 ms old.
    void update(const FlattenProgress& progress);
    /// What a run reports its progress to: nothing at all when the bar is not drawn, so a run
    /// spares itself a report for every file.
    std::function<void(const FlattenProgress&)> reports();
    /// Erases the line, if one is shown. Further updates draw again.
    void clear();

private:
    bool m_enabled;
    bool m_drawn = false;
    std::size_t m_shownWidth = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

} // namespace quillmere::cli
