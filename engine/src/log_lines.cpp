/*
 * Stores log lines as text packed end to end in large blocks, with a small Place record per line
 * saying where its text lies. Adding fills the last block and notes the Place; reading turns a
 * Place back into a view of the block, so a LogLine must not outlive the text it points to.
 */
#include "quillmere/log_lines.h"

#include <algorithm>

namespace quillmere {

namespace {

// Big enough that a run's lines fill few blocks, small enough that a short log stays small.
constexpr std::size_t blockSize = 64 * 1024;
// The type sits in the two low bits beside the length, so LogType values must stay within 0 to 3.
constexpr std::uint32_t typeBits = 2;
constexpr std::size_t longestLine = (std::size_t{1} << (32 - typeBits)) - 1;

} // namespace

LogLines::LogLines(std::initializer_list<LogEntry> entries)
{
    for (const LogEntry& entry : entries) {
        add(entry);
    }
}

LogLines::LogLines(const LogLines& other)
{
    append(other);
}

LogLines& LogLines::operator=(const LogLines& other)
{
    // Without this check, assigning a log to itself would clear the lines before they were copied.
    if (this != &other) {
        clear();
        append(other);
    }
    return *this;
}

void LogLines::add(std::string_view message, LogType type)
{
    message = message.substr(0, longestLine);
    // A block is never filled past its capacity, so appending does not move text already stored in
    // it.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < message.size()) {
        // A line longer than a block gets a block of its own size.
        m_blocks.emplace_back().reserve(std::max(blockSize, message.size()));
    }
    std::string& block = m_blocks.back();
    // A 5-byte line of type 1 is packed as 5 * 4 + 1 = 21; operator[] gets back 21 >> 2 = 5 and 21
    // & 3 = 1.
    const Place place{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                      static_cast<std::uint32_t>(message.size() << typeBits) | static_cast<std::uint32_t>(type)};
    block.append(message);
    m_lines.push_back(place);
}

void LogLines::append(const LogLines& other)
{
    for (const LogLine line : other) {
        add(line.message(), line.type());
    }
}

void LogLines::clear()
{
    m_blocks.clear();
    m_lines.clear();
}

LogLine LogLines::operator[](std::size_t index) const
{
    const Place& place = m_lines[index];
    const std::string& block = m_blocks[place.block];
    return LogLine(std::string_view(block.data() + place.offset, place.lengthAndType >> typeBits),
                   static_cast<LogType>(place.lengthAndType & ((1u << typeBits) - 1)));
}

bool LogLines::operator==(const LogLines& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

} // namespace quillmere
