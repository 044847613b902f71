#include "record/undo_log_reader.h"

#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "platform/file_ops.h"
#include "record/flat_json_object.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

// The file is read this much at a time, forward to check it, backward to undo it.
constexpr std::size_t chunkSize = std::size_t(1) << 20;

[[noreturn]] void refuse(const fs::path& path, const std::string& what)
{
    throw FlattenError("The undo log \"" + displayText(path) + "\" " + what);
}

std::string readWhole(const fs::path& path)
{
    std::string text;
    if (auto ec = fileops::readFile(path, text)) {
        throw FlattenError("Could not read undo log \"" + displayText(path) + "\": " + fileops::describe(ec));
    }
    return text;
}

} // namespace

UndoRecordReader::UndoRecordReader(fs::path path, std::optional<LogLayout> checkedBefore) : m_path(std::move(path))
{
    if (isJournal(m_path)) {
        m_inMemory = true;
        m_run = parseUndoRecord(readWhole(m_path), m_path);
        return;
    }
    // The version is read before the text: a log changed while it is read is not this version.
    const auto version = fileops::versionOf(m_path);
    const bool checked = version && checkedBefore && checkedBefore->log == *version && !checkedBefore->starts.empty();
    if (checked) {
        m_layout = std::move(*checkedBefore);
        m_tookChecked = entriesLieAsLaidOut() && scanLog(/*skipEntries=*/true);
    }
    if (!m_tookChecked) {
        m_layout.starts.clear();
        scanLog(/*skipEntries=*/false);
    }
    m_hasLayout = version && !m_layout.starts.empty() && !m_inMemory;
    if (version) {
        m_layout.log = *version;
    }
}

// The bytes around each place m_layout names, read through: each entry's brace right after the
// comma that follows the one before's, the list's bracket right after the last. The entries are
// read for what they say when they are undone; this is what tells a layout that no longer fits
// the text, which would otherwise be found only when an entry is read, part-way through.
bool UndoRecordReader::entriesLieAsLaidOut()
{
    const std::vector<std::uint64_t>& starts = m_layout.starts;
    const std::uint64_t end = m_layout.entriesEnd;
    std::size_t next = 0;          // the first start not yet looked at
    char before[2] = {'\0', '\0'}; // the two bytes before the chunk
    std::string chunk;
    for (std::uint64_t offset = starts.front(); offset <= end; offset += chunk.size()) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, end + 1 - offset));
        if (fileops::readFilePart(m_path, static_cast<std::int64_t>(offset), wanted, chunk) || chunk.empty()) {
            return false;
        }
        const auto byteAt = [&](std::uint64_t at) {
            return at >= offset ? chunk[at - offset] : at + 2 >= offset ? before[at + 2 - offset] : '\0';
        };
        for (; next < starts.size() && starts[next] < offset + chunk.size(); ++next) {
            const std::uint64_t at = starts[next];
            if (byteAt(at) != '{' || (next > 0 && (byteAt(at - 1) != ',' || byteAt(at - 2) != '}'))) {
                return false;
            }
        }
        if (end < offset + chunk.size()) {
            return next == starts.size() && byteAt(end) == ']' && byteAt(end - 1) == '}';
        }
        before[0] = chunk.size() >= 2 ? chunk[chunk.size() - 2] : before[1];
        before[1] = chunk.back();
    }
    return false;
}

// One pass over the log's text: the bytes of each object of its "entries" are checked as an
// entry and their place noted, the objects of its "folders" are read where they are; everything
// else (the run's members) is kept as a log with an empty "entries" and parsed as one. Entries
// an earlier check of this version found are passed over, from the first to the list's end.
bool UndoRecordReader::scanLog(bool skipEntries)
{
    std::string rest;     // the log without the content of "entries"
    std::string current;  // the entry being read
    std::string lastText; // the last string met at the top level: a key when ':' follows
    std::string lastKey;  // the key of the member being read at the top level
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool inEntries = false;
    int listsOfEntries = 0;
    // The folders are read in place while their objects have the shape the log writes; from the
    // first that does not, the rest of their list goes to the full parser with the run's members.
    bool inFolders = false;
    bool afterFolder = false;      // a folder's object was the last thing met in the list
    std::size_t foldersInList = 0; // the objects of the list read so far
    std::vector<FolderRecord> foldersRead;
    std::uint64_t entryStart = 0;
    std::uint64_t offset = 0;
    FlatJsonObject flat; // each entry's members, read into the same room
    std::vector<std::uint64_t>& starts = m_layout.starts;
    for (std::string chunk;;) {
        // Where the entries are known, the text before the first is all that is read of them.
        const std::size_t wanted =
            skipEntries ? static_cast<std::size_t>(std::min<std::uint64_t>(starts.front() + 1, chunkSize)) : chunkSize;
        if (auto ec = fileops::readFilePart(m_path, static_cast<std::int64_t>(offset), wanted, chunk)) {
            throw FlattenError("Could not read undo log \"" + displayText(m_path) + "\": " + fileops::describe(ec));
        }
        if (chunk.empty()) {
            break;
        }
        std::uint64_t next = offset + chunk.size();
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const char c = chunk[i];
            if (inFolders && depth == 2 && !inString) {
                if (c == '{') {
                    std::size_t length = 0;
                    if (afterFolder) {
                        refuse(m_path, "is not valid JSON.");
                    }
                    if (const auto folder = readFlatFolder(std::string_view(chunk).substr(i), length)) {
                        if (*folder) {
                            foldersRead.push_back(std::move(**folder));
                        }
                        afterFolder = true;
                        ++foldersInList;
                        i += length - 1;
                        continue;
                    }
                    inFolders = false;
                } else if (c == ',' || c == ']') {
                    if (!afterFolder && (c == ',' || foldersInList > 0)) {
                        refuse(m_path, "is not valid JSON.");
                    }
                    afterFolder = false;
                    if (c == ',') {
                        continue;
                    }
                    inFolders = false;
                } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                    continue;
                } else {
                    inFolders = false; // not an object: the parser says what is wrong
                }
            }
            if (inEntries && depth == 2 && c == '{' && !inString) {
                if (skipEntries) {
                    // On from the bracket that closes the list, which entriesLieAsLaidOut found.
                    if (offset + i != starts.front()) {
                        return false;
                    }
                    skipEntries = false;
                    next = m_layout.entriesEnd;
                    break;
                }
                // An entry of the shape the log writes, whole in this chunk, is checked in place.
                std::size_t length = 0;
                if (flat.read(std::string_view(chunk).substr(i), length) && flat.text("src") && flat.text("dest")) {
                    starts.push_back(offset + i);
                    i += length - 1;
                    continue;
                }
            }
            const bool inEntry = inEntries && depth >= 3;
            if (inEntry) {
                current += c;
            } else if (!inEntries || (c == ']' && depth == 2 && !inString)) {
                rest += c;
            }
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    inString = false;
                } else if (depth == 1) {
                    lastText += c;
                }
                continue;
            }
            switch (c) {
            case '"':
                if (inEntries && depth == 2) {
                    refuse(m_path, "has a malformed entry.");
                }
                inString = true;
                if (depth == 1) {
                    lastText.clear();
                }
                break;
            case ':':
                if (depth == 1) {
                    lastKey = lastText;
                }
                break;
            case '{':
            case '[':
                ++depth;
                if (depth == 2 && c == '[' && lastKey == "entries") {
                    inEntries = true;
                    ++listsOfEntries;
                } else if (depth == 2 && c == '[' && lastKey == "folders" && !inEntries) {
                    inFolders = true;
                    afterFolder = false;
                    foldersInList = 0;
                } else if (inEntries && depth == 3) {
                    if (c != '{') {
                        refuse(m_path, "has a malformed entry.");
                    }
                    current = "{";
                    entryStart = offset + i;
                }
                break;
            case '}':
            case ']':
                --depth;
                if (inEntries && depth == 2) {
                    checkLogEntry(current, m_path); // checked now, so a bad one refuses the whole log
                    starts.push_back(entryStart);
                    current.clear();
                } else if (inEntries && depth == 1) {
                    inEntries = false;
                    m_layout.entriesEnd = offset + i;
                }
                break;
            default:
                if (inEntries && depth == 2 && c != ',' && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                    refuse(m_path, "has a malformed entry."); // something other than an object in the list
                }
                break;
            }
        }
        offset = next;
    }
    if (skipEntries) {
        return false; // the log has no entries
    }
    if (listsOfEntries > 1) {
        refuse(m_path, "does not have the expected shape.");
    }
    m_run = parseUndoRecord(rest, m_path);
    m_run.folders.insert(m_run.folders.begin(), std::make_move_iterator(foldersRead.begin()),
                         std::make_move_iterator(foldersRead.end()));
    // A list this scan did not take for the entries (its key spelled with escapes) was parsed whole.
    m_inMemory = !m_run.entries.empty();
    starts.shrink_to_fit();
    return true;
}

std::uint64_t UndoRecordReader::limitOf(std::size_t index) const
{
    return index + 1 < m_layout.starts.size() ? m_layout.starts[index + 1] : m_layout.entriesEnd;
}

RecordEntry UndoRecordReader::entry(std::size_t index)
{
    if (m_inMemory) {
        return m_run.entries.at(index);
    }
    return parseLogEntry(textOf(index), m_path);
}

RecordEntry UndoRecordReader::entryPlaces(std::size_t index)
{
    if (m_inMemory) {
        const RecordEntry& whole = m_run.entries.at(index);
        RecordEntry entry;
        entry.src = whole.src;
        entry.dest = whole.dest;
        return entry;
    }
    return parseLogEntryPlaces(textOf(index), m_path);
}

bool UndoRecordReader::entryPlaceTexts(std::size_t index, PathView& src, PathView& dest)
{
    if (m_inMemory) {
        const RecordEntry& whole = m_run.entries.at(index);
        src = whole.src;
        dest = whole.dest;
        return true;
    }
    return parseLogEntryPlaceTexts(textOf(index), src, dest);
}

std::string_view UndoRecordReader::textOf(std::size_t index)
{
    const std::uint64_t start = m_layout.starts.at(index);
    const std::uint64_t limit = limitOf(index);
    if (start < m_windowStart || limit > m_windowStart + m_window.size()) {
        // Undo goes from the last entry to the first: the window ends where this entry does.
        const std::uint64_t length = std::max<std::uint64_t>(limit - start, chunkSize);
        m_windowStart = limit > length ? limit - length : 0;
        if (auto ec = fileops::readFilePart(m_path, static_cast<std::int64_t>(m_windowStart),
                                            static_cast<std::size_t>(limit - m_windowStart), m_window)) {
            throw FlattenError("Could not read undo log \"" + displayText(m_path) + "\": " + fileops::describe(ec));
        }
        if (m_window.size() < limit - m_windowStart) {
            refuse(m_path, "changed while it was being undone.");
        }
    }
    std::string_view text = std::string_view(m_window).substr(start - m_windowStart, limit - start);
    const std::size_t close = text.rfind('}');
    if (close == std::string_view::npos) {
        refuse(m_path, "changed while it was being undone.");
    }
    return text.substr(0, close + 1);
}

} // namespace quillmere::detail
