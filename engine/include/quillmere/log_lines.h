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

/// What a line reports, so that a reader can act on it without reading its words. New kinds go
/// at the end: a kind's number never changes.
enum class LogKind : std::uint8_t {
    note,                 ///< a line of no particular kind
    dryRunBanner,         ///< a dry run starts: nothing will be changed
    refused,              ///< the run was refused before it began; error: why
    noFiles,              ///< the source holds no file
    recordFoldersLeftOut, ///< folders of undo logs or a trash were left out
    folderUnreadable,     ///< source: a folder that could not be read
    cancelled,            ///< the run stopped before its last file
    recordNotSaved,       ///< the undo record could not be written
    placed,               ///< source: the file; target: where it is now
    renamed,              ///< placed under a new name, " (n)" added
    skippedDuplicate,     ///< target: the taken name the file was left beside
    replaced,             ///< source: the file replaced; target: where it is in the trash
    replacedGone,         ///< source: the file replaced, which no trash could take
    failed,               ///< source: the file; target: where it was meant to go
    wouldPlace,           ///< a dry run's placed
    wouldRename,          ///< a dry run's renamed
    wouldReplace,         ///< a dry run's file that would replace the one at its target
    foldersRemoved,       ///< emptied subfolders removed
    wouldRemoveFolders,   ///< a dry run's foldersRemoved
    folderNotRemoved,     ///< source: an emptied folder that could not be removed
    sourceDeleted,        ///< source: the source folder; target: where it is in the trash, if there
    sourceInTrash,        ///< the source folder can be restored from the trash (target)
    wouldDeleteSource,    ///< a dry run's sourceDeleted
    sourceNotDeleted,     ///< the source folder was kept; error: why
    restored,             ///< source: where the run had put the file; target: where it is back
    undoFailed,           ///< an entry undo could not put back; error: why
    sourceRestored,       ///< source: the source folder's place in the trash; target: where it is back
    sourceNotRestored,    ///< the source folder stayed in the trash (source); error: why
    sourceGoneFromTrash,  ///< the source folder (target) is no longer in the trash
    folderNotRemade,      ///< source: a folder undo could not make again
    entriesNotKept,       ///< source: the log that could not keep the entries left
    skippedIdentical,     ///< source: the file; target: the file of the same bytes at its target
};

/// The kind's name as written in machine-readable output, e.g. "skippedDuplicate".
std::string_view logKindName(LogKind kind);

/// One line of the output log. The message is UTF-8 text ready to show.
class LogEntry {
public:
    LogEntry(std::string message, LogType type) : m_message(std::move(message)), m_type(type) {}
    /// The line exactly as shown.
    const std::string& message() const { return m_message; }
    /// The line's type, which gives its colour.
    LogType type() const { return m_type; }
    bool operator==(const LogEntry&) const = default;

private:
    std::string m_message;
    LogType m_type;
};

/// One line of a LogLines, read in place; valid as long as the LogLines it came from.
class LogLine {
public:
    LogLine(std::string_view message, LogType type, LogKind kind = LogKind::note)
        : m_message(message)
        , m_type(type)
        , m_kind(kind)
    {
    }
    /// The line exactly as shown.
    std::string_view message() const { return m_message; }
    /// The line's type, which gives its colour.
    LogType type() const { return m_type; }
    /// What the line reports.
    LogKind kind() const { return m_kind; }
    bool operator==(const LogLine&) const = default;
    friend bool operator==(const LogLine& line, const LogEntry& entry)
    {
        return line.m_message == entry.message() && line.m_type == entry.type();
    }

private:
    std::string_view m_message;
    LogType m_type;
    LogKind m_kind;
};

/// The two places a line is about: the file or folder the run took, and where it put it (would put
/// it, or meant to). Either may be empty: a line about one folder has no target.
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

/// The places of a line as they are kept, views into the lines: each a folder and the part below
/// it, which pathsOf joins as operator/ joins them; the folder is empty where the part is the whole.
struct LinePathParts {
    using View = std::basic_string_view<std::filesystem::path::value_type>;
    View sourceFolder;
    View source;
    View targetFolder;
    View target;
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

    /// Adds a line of no particular kind at the end.
    void add(std::string_view message, LogType type);
    /// Adds a line of `kind` with the places it is about (either may be empty) and the error it
    /// reports (empty for none). Paths below the folders last given to setFileFolders are kept as
    /// the part below them, so a long run's paths cost little more than their names.
    void add(std::string_view message, LogType type, LogKind kind, const std::filesystem::path& source = {},
             const std::filesystem::path& target = {}, std::string_view error = {})
    {
        addAbout(message, type, kind, source.native(), target.native(), error);
    }
    /// add, with the places given as native path texts.
    void addAbout(std::string_view message, LogType type, LogKind kind,
                  std::basic_string_view<std::filesystem::path::value_type> source,
                  std::basic_string_view<std::filesystem::path::value_type> target, std::string_view error);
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
    /// The places line `index` is about, as full paths; nothing for a line about no place.
    std::optional<LinePaths> pathsOf(std::size_t index) const;
    /// The error line `index` reports; empty when it reports none.
    std::string_view errorOf(std::size_t index) const;
    /// The same as native texts, joined as pathsOf joins them.
    std::optional<LinePathTexts> pathTextsOf(std::size_t index) const;
    /// pathTextsOf into `texts`, whose memory is reused: for writing out many lines; false (and
    /// `texts` as it was) for a line about no place.
    bool pathTextsOf(std::size_t index, LinePathTexts& texts) const;
    /// The places of line `index` as kept, not joined: for writing out many lines; false for a
    /// line about no place.
    bool pathPartsOf(std::size_t index, LinePathParts& parts) const;
    /// The oldest line; the LogLines must not be empty.
    LogLine front() const { return (*this)[0]; }
    /// The newest line; the LogLines must not be empty.
    LogLine back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

    /// True when both hold the same lines in the same order.
    bool operator==(const LogLines& other) const;

private:
    // Where a line's text is: its block, where in the block, and its length above its kind and
    // type (kind in the six bits above the type's two).
    // `paths` is 0 for a line about no place, else 1 + the index of its pair in m_paths.
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t lengthKindType;
        std::uint32_t paths;
    };
    // The folders of the pairs from `firstPair` on.
    struct FileFolders {
        std::size_t firstPair;
        std::filesystem::path::string_type source;
        std::filesystem::path::string_type target;
    };

    void addText(std::string_view message, LogType type, LogKind kind, std::uint32_t paths);
    void addError(std::string_view error);
    bool hasFolders(std::size_t pair) const;
    const FileFolders& foldersOfPair(std::size_t pair) const;

    std::vector<std::string> m_blocks; ///< filled up to their capacity, never beyond it
    std::deque<Place> m_lines;         ///< a deque grows without copying what it holds
    /// One text a pair, source then target: the part below their folder, or the whole path.
    PackedTexts<std::filesystem::path::value_type> m_paths;
    std::vector<FileFolders> m_fileFolders;
    // Few lines report an error: those that do, in order, and their errors.
    std::vector<std::size_t> m_errorLines;
    PackedTexts<char> m_errors;
};

} // namespace quillmere
