/*
 * Turns a log's layout into one line of compact JSON and back. Writing sends the log's version and
 * list end as a first part, then streams the starts as distances through a fixed buffer. Reading
 * walks a cursor over the same literals in the same order, then decodes the distances by hand. The
 * two sides must change together, since a member moved, renamed or spaced differently on one side
 * makes the other refuse the line.
 */
#include "record/log_layout_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>

namespace quillmere::detail {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view lineStart = R"({"layout":{"dev":)"sv;
constexpr std::size_t partSize = std::size_t(1) << 14;

template <class Number>
void appendNumber(std::string& out, Number value)
{
    // The longest 64-bit whole number takes 20 characters, sign included, so to_chars has room.
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

// Reads the text it is handed from the front: literals and whole numbers.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    bool literal(std::string_view expected)
    {
        // On a mismatch the text stays where it was, so a caller can try an optional member and go
        // on with the next.
        if (!m_text.starts_with(expected)) {
            return false;
        }
        m_text.remove_prefix(expected.size());
        return true;
    }
    template <class Number>
    bool number(Number& value)
    {
        // from_chars skips no white space and reports a number too large for the type, so both
        // make the read fail.
        const auto [end, ec] = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
        if (ec != std::errc() || end == m_text.data()) {
            return false;
        }
        m_text.remove_prefix(static_cast<std::size_t>(end - m_text.data()));
        return true;
    }
    std::string_view rest() const { return m_text; }

private:
    std::string_view m_text;
};

} // namespace

bool isLayoutLine(std::string_view line)
{
    return line.starts_with(lineStart);
}

std::error_code writeLayoutLine(const LogLayout& layout, const std::function<std::error_code(std::string_view)>& append)
{
    const fileops::Version& log = layout.log;
    std::string part(lineStart);
    appendNumber(part, log.identity.device);
    part += R"(,"ino":)"sv;
    appendNumber(part, log.identity.inode);
    part += R"(,"size":)"sv;
    appendNumber(part, log.size);
    part += R"(,"mtime":)"sv;
    appendNumber(part, log.mtime);
    part += R"(,"ctime":)"sv;
    appendNumber(part, log.ctime);
    if (log.btime) {
        part += R"(,"btime":)"sv;
        appendNumber(part, *log.btime);
    }
    part += R"(,"end":)"sv;
    appendNumber(part, layout.entriesEnd);
    part += R"(,"starts":[)"sv;
    if (auto ec = append(part)) {
        return ec;
    }
    // The distances go straight into a buffer handed on whenever it is nearly full.
    constexpr std::size_t room = 24; // a comma and a number
    // Each pass starts with fewer than partSize bytes used, so a comma and 20 digits fit, as do
    // the closing four bytes.
    char buffer[partSize + room];
    char* at = buffer;
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < layout.starts.size(); ++i) {
        if (i > 0) {
            *at++ = ',';
        }
        // Starts 100, 250, 900 go out as 100,150,650; they must rise, as the unsigned difference
        // would otherwise wrap.
        at = std::to_chars(at, std::end(buffer), layout.starts[i] - previous).ptr;
        previous = layout.starts[i];
        if (at >= buffer + partSize) {
            if (auto ec = append({buffer, static_cast<std::size_t>(at - buffer)})) {
                return ec;
            }
            at = buffer;
        }
    }
    at = std::copy_n("]}}\n", 4, at);
    return append({buffer, static_cast<std::size_t>(at - buffer)});
}

std::optional<LogLayout> readLayoutLine(std::string_view line)
{
    Cursor cursor(line);
    LogLayout layout;
    fileops::Version& log = layout.log;
    if (!cursor.literal(lineStart) || !cursor.number(log.identity.device) || !cursor.literal(R"(,"ino":)"sv) ||
        !cursor.number(log.identity.inode) || !cursor.literal(R"(,"size":)"sv) || !cursor.number(log.size) ||
        !cursor.literal(R"(,"mtime":)"sv) || !cursor.number(log.mtime) || !cursor.literal(R"(,"ctime":)"sv) ||
        !cursor.number(log.ctime)) {
        return std::nullopt;
    }
    if (std::int64_t btime = 0; cursor.literal(R"(,"btime":)"sv)) {
        if (!cursor.number(btime)) {
            return std::nullopt;
        }
        log.btime = btime;
    }
    // The end comes before the starts, so each start can be checked against it as it is read.
    if (!cursor.literal(R"(,"end":)"sv) || !cursor.number(layout.entriesEnd) || !cursor.literal(R"(,"starts":[)"sv)) {
        return std::nullopt;
    }
    // The first start is where it is; each after it lies that far beyond the one before. A
    // million of them are read digit by digit: each has a few, and from_chars costs more.
    const std::string_view list = cursor.rest();
    // One more than the commas is the number of starts in a well-formed list, so the vector never
    // grows while reading.
    layout.starts.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1);
    std::uint64_t at = 0;
    std::size_t i = 0;
    for (bool first = true;; first = false) {
        constexpr int mostDigits = 15; // far beyond any log's size, far within 64 bits
        std::uint64_t distance = 0;
        const std::size_t digitsFrom = i;
        for (; i < list.size() && list[i] >= '0' && list[i] <= '9' && i - digitsFrom < mostDigits; ++i) {
            distance = distance * 10 + static_cast<std::uint64_t>(list[i] - '0');
        }
        // Refuses a missing number, a leading zero, a repeated start and one at or past the end.
        // With the end at 1000 and `at` at 250, 650 passes and 750 does not. This keeps `at` below
        // the end, so the subtraction cannot wrap.
        if (i == digitsFrom || (list[digitsFrom] == '0' && i - digitsFrom > 1) || (!first && distance == 0) ||
            distance >= layout.entriesEnd - at) {
            return std::nullopt;
        }
        at += distance;
        layout.starts.push_back(at);
        if (i < list.size() && list[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    // A line cut short, a line break left on or a sixteenth digit fails here.
    if (list.substr(i) != "]}}"sv) {
        return std::nullopt;
    }
    return layout;
}

} // namespace quillmere::detail
