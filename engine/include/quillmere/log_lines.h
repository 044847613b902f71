#pragma once
// The lines of an output log, kept back to back in large blocks: a run over a million files has
// a line for each, and one string per line would cost several times their text.

#include "quillmere/packed_texts.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

/// The kind of an output-log line; the order is part of the contract (error is 2, warning is 3).
enum class LogType { info, success, error, warning };

/// One line of the output log. The message is UTF-8 text ready to show.
class LogEntry {
public:
    LogEntry(std::string message, LogType type) : m_message(std::move(message)), m_type(type) {}
    /// The line exactly as shown.
    const std::string& message() const { return m_message; }
    /// The line's kind.
    LogType type() const { return m_type; }
    bool operator==(const LogEntry&) const = default;

private:
    std::string m_message;
    LogType m_type;
};

/// One line of a LogLines, read in place; valid as long as the LogLines it came from.
class LogLine {
public:
    LogLine(std::string_view message, LogType type) : m_message(message), m_type(type) {}
    /// The line exactly as shown.
    std::string_view message() const { return m_message; }
    /// The line's kind.
    LogType type() const { return m_type; }
    bool operator==(const LogLine&) const = default;
    friend bool operator==(const LogLine& line, const LogEntry& entry)
    {
        return line.m_message == entry.message() && line.m_type == entry.type();
    }

private:
    std::string_view m_message;
    LogType m_type;
};

/// The two files a line is about: the file the run took, and where it put it (would put it, or
/// meant to).
struct LinePaths {
    std::filesystem::path source;
    std::filesystem::path target;
    bool operator==(const LinePaths&) const = default;
};

/// The same as native path texts, for writing many lines out without taking paths apart.
struct LinePathTexts {
    std::filesystem::path::string_type source;
    std::filesystem::path::string_type target;
};

/// The lines of an output log, oldest first. Adding a line never moves the text of earlier ones,
/// so a LogLine read from it stays valid until the LogLines is cleared or gone.
class LogLines {
public:
    /// Reads the lines in order; each step yields a LogLine.
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LogLine;
        using difference_type = std::ptrdiff_t;
        using reference = LogLine;
        using pointer = void;

        Iterator() = default;
        Iterator(const LogLines* lines, std::size_t index) : m_lines(lines), m_index(index) {}
        LogLine operator*() const { return (*m_lines)[m_index]; }
        LogLine operator[](difference_type n) const { return (*m_lines)[m_index + static_cast<std::size_t>(n)]; }
        Iterator& operator++() { return *this += 1; }
        Iterator operator++(int) { return std::exchange(*this, *this + 1); }
        Iterator& operator--() { return *this -= 1; }
        Iterator operator--(int) { return std::exchange(*this, *this - 1); }
        Iterator& operator+=(difference_type n)
        {
            m_index = static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }
        friend bool operator<(const Iterator& a, const Iterator& b) { return a.m_index < b.m_index; }
        friend bool operator>(const Iterator& a, const Iterator& b) { return b < a; }
        friend bool operator<=(const Iterator& a, const Iterator& b) { return !(b < a); }
        friend bool operator>=(const Iterator& a, const Iterator& b) { return !(a < b); }

    private:
        const LogLines* m_lines = nullptr;
        std::size_t m_index = 0;
    };

    LogLines() = default;
    /// The given lines, in order.
    LogLines(std::initializer_list<LogEntry> entries);
    LogLines(const LogLines& other);
    LogLines& operator=(const LogLines& other);
    LogLines(LogLines&&) noexcept = default;
    LogLines& operator=(LogLines&&) noexcept = default;
    ~LogLines() = default;

    /// Adds a line at the end.
    void add(std::string_view message, LogType type);
    /// Adds a line about one file. Paths below the folders last given to setFileFolders are kept
    /// as the part below them, so a long run's paths cost little more than their names.
    void add(std::string_view message, LogType type, const std::filesystem::path& source,
             const std::filesystem::path& target);
    /// The folders the source and target paths of the lines added next mostly lie in.
    void setFileFolders(const std::filesystem::path& sourceFolder, const std::filesystem::path& targetFolder);
    /// Adds a copy of `entry` at the end.
    void add(const LogEntry& entry) { add(entry.message(), entry.type()); }
    /// Adds every line of `other` at the end, in order.
    void append(const LogLines& other);
    /// Removes every line.
    void clear();

    /// How many lines there are.
    std::size_t size() const { return m_lines.size(); }
    /// True when there is no line.
    bool empty() const { return m_lines.empty(); }
    /// The line at `index`, which must be below size().
    LogLine operator[](std::size_t index) const;
    /// The files line `index` is about, as full paths; nothing for a line about no file.
    std::optional<LinePaths> pathsOf(std::size_t index) const;
    /// The same as native texts, joined as pathsOf joins them.
    std::optional<LinePathTexts> pathTextsOf(std::size_t index) const;
    /// The oldest line; the LogLines must not be empty.
    LogLine front() const { return (*this)[0]; }
    /// The newest line; the LogLines must not be empty.
    LogLine back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

    /// True when both hold the same lines in the same order.
    bool operator==(const LogLines& other) const;

private:
    // Where a line's text is: its block, where in the block, and its length with the type in the
    // two lowest bits.
    // `paths` is 0 for a line about no file, else 1 + the index of its pair in m_paths.
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t lengthAndType;
        std::uint32_t paths;
    };
    // The folders of the pairs from `firstPair` on.
    struct FileFolders {
        std::size_t firstPair;
        std::filesystem::path::string_type source;
        std::filesystem::path::string_type target;
    };

    void addText(std::string_view message, LogType type, std::uint32_t paths);
    bool hasFolders(std::size_t pair) const;
    const FileFolders& foldersOfPair(std::size_t pair) const;

    std::vector<std::string> m_blocks; ///< filled up to their capacity, never beyond it
    std::deque<Place> m_lines;         ///< a deque grows without copying what it holds
    /// Two texts a pair, source then target: the part below their folder, or the whole path.
    PackedTexts<std::filesystem::path::value_type> m_paths;
    std::vector<FileFolders> m_fileFolders;
};

} // namespace quillmere
