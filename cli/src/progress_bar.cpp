/*
 * Draws a progress line over itself on standard error and wipes it at the end. Each update that is
 * due renders a line cut to the terminal width, returns to column one and overwrites the previous
 * line. The width last shown is remembered, so that a shorter line or clear() can blank out what
 * is left. Widths are code points, not bytes.
 */
#include "progress_bar.h"

#include "printable_text.h"
#include "standard_output.h"
#include "terminal.h"

#include <algorithm>

namespace quillmere::cli {

namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(100);

// In UTF-8 each byte after a character's first has the form 10xxxxxx, so counting the other bytes
// counts code points.
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t codePoints(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

/// The first `limit` code points of `text`, with "…" in place of the rest when cut.
std::string truncateCodePoints(std::string_view text, std::size_t limit)
{
    if (codePoints(text) <= limit) {
        return std::string(text);
    }
    if (limit == 0) {
        return {};
    }
    // One place is kept for the ellipsis: "abcdef" with limit 4 gives "abc…". The loop stops only
    // at a first byte, so no character is split.
    std::size_t kept = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        if (!isContinuationByte(text[end])) {
            if (kept == limit - 1) {
                break;
            }
            ++kept;
        }
        ++end;
    }
    return std::string(text.substr(0, end)) + "\u2026";
}

} // namespace

std::string renderProgressLine(std::int64_t current, std::int64_t total, std::string_view fileName, std::size_t width)
{
    constexpr std::int64_t barCells = 24;
    // 12 of 40 fills 12 * 24 / 40 = 7 cells. The clamp keeps both counts below from going
    // negative, which would turn into huge lengths; a total of 0 leaves the bar empty.
    const std::int64_t filled = total > 0 ? std::clamp(current * barCells / total, std::int64_t{0}, barCells) : 0;
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(barCells - filled), '.');
    line += "] ";
    line += std::to_string(current);
    line += '/';
    line += std::to_string(total);
    if (!fileName.empty()) {
        line += "  ";
        const std::size_t used = codePoints(line);
        // The name is escaped before it is cut, since escapes make it longer. The comparison
        // avoids an unsigned wrap-around when the line is already full.
        line += truncateCodePoints(printableText(fileName), width > used ? width - used : 0);
    }
    return truncateCodePoints(line, width);
}

ProgressBar::ProgressBar(bool enabled) : m_enabled(enabled)
{
}

ProgressBar::~ProgressBar()
{
    clear();
}

std::function<void(const FlattenProgress&)> ProgressBar::reports()
{
    // An empty function must be tested before it is called; calling it throws
    // std::bad_function_call.
    if (!m_enabled) {
        return {};
    }
    // Holds `this`, so the bar must outlive the run that reports to it.
    return [this](const FlattenProgress& progress) { update(progress); };
}

void ProgressBar::update(const FlattenProgress& progress)
{
    if (!m_enabled) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first report, and the first after clear(), is drawn at once.
    if (m_drawn && now - m_lastDraw < redrawInterval) {
        return;
    }
    m_lastDraw = now;
    // One column is left free so the cursor never wraps onto a new line.
    const std::size_t width = std::max<std::size_t>(terminalWidth(), 2) - 1;
    const std::string line = renderProgressLine(progress.current(), progress.total(), progress.currentFile(), width);
    const std::size_t shown = codePoints(line);
    std::string text = "\r" + line;
    // A 30-column line after one of 42 gets 12 blanks to cover the old end.
    if (shown < m_shownWidth) {
        text.append(m_shownWidth - shown, ' ');
    }
    writeStandardError(text);
    m_shownWidth = shown;
    m_drawn = true;
}

void ProgressBar::clear()
{
    // A second call does nothing, so the destructor may follow an explicit clear().
    if (!m_drawn) {
        return;
    }
    writeStandardError("\r" + std::string(m_shownWidth, ' ') + "\r");
    m_drawn = false;
    m_shownWidth = 0;
}

} // namespace quillmere::cli
