/*
 * Keeps a log compactly: message bytes lie end to end in large blocks, and a small Place per line
 * notes where its message is, its length, kind and type, and which path pair it has. Paths are
 * stored without the source and target folders in force when they were added, and joined to them
 * again on reading. Errors sit in a list of their own, found by line index. Adding must keep an
 * order: folders before the pairs they shorten, and an error just before its line.
 */
#include "quillmere/log_lines.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace quillmere {

namespace {

// Big enough that a run's lines fill few blocks, small enough that a short log stays small.
constexpr std::size_t blockSize = 64 * 1024;
// One 32-bit number holds all three: type in the lowest 2 bits, kind in the next 6, length in the
// upper 24. That limits a message to 16777215 bytes.
constexpr std::uint32_t typeBits = 2;
constexpr std::uint32_t kindBits = 6;
constexpr std::uint32_t lengthShift = typeBits + kindBits;
constexpr std::size_t longestLine = (std::size_t{1} << (32 - lengthShift)) - 1;
// A kind of 64 or more would spill into the length bits, so the build stops if this one no longer
// fits.
static_assert(static_cast<std::size_t>(LogKind::skippedIdentical) < (std::size_t{1} << kindBits));

using PathText = std::filesystem::path::string_type;
using PathView = std::basic_string_view<std::filesystem::path::value_type>;

bool isSeparator(std::filesystem::path::value_type c)
{
    return c == '/' || c == std::filesystem::path::preferred_separator;
}

// The part of `path` below `folder`, or the whole path when it does not lie below it. A part
// below has no root, so the two read back apart.
PathView partBelow(PathView text, const PathText& folder)
{
    // With folder "/a", "/a/b/c" becomes "b/c". The folder itself, with or without a separator at
    // its end, stays whole, because an empty part stands for a path the line does not have.
    if (folder.empty() || !text.starts_with(folder)) {
        return text;
    }
    PathView rest = text.substr(folder.size());
    if (rest.empty() || !isSeparator(rest.front())) {
        // "/a/bc" is not below "/a/b"; a folder given with its separator, like "/", is.
        return isSeparator(folder.back()) && !rest.empty() ? rest : text;
    }
    // After "/a", the text "/a//b" would leave "/b", which hasRoot would take for a whole path, so
    // such a text is kept whole.
    rest.remove_prefix(1);
    return rest.empty() || isSeparator(rest.front()) ? text : rest;
}

// A line's two paths are kept as one text, the first one's length ahead of them (in as many
// units as it takes, all bits but the top one of each, the top one set on all but the last):
// one end to note instead of two.
using PathUnit = std::make_unsigned_t<std::filesystem::path::value_type>;
// 7 bits of the length per unit where path characters are 8 bits wide, 15 where they are 16.
constexpr int unitBits = static_cast<int>(sizeof(PathUnit) * 8) - 1;
constexpr PathUnit moreUnits = PathUnit(1) << unitBits;

// The units that give a pair's first length, written into `units`.
using LengthUnits = std::filesystem::path::value_type[sizeof(std::size_t) * 8];
// Lowest bits go first. With 8-bit units, 300 is written as 0xAC (44 plus the top bit) and 0x02,
// as 44 + 2 * 128 = 300. The loop runs at least once, so length 0 still gets a unit. The result
// points into `units`, which must outlive it.
PathView lengthUnits(std::size_t length, LengthUnits& units)
{
    std::size_t count = 0;
    do {
        const auto unit = static_cast<PathUnit>(length & (moreUnits - 1));
        length >>= unitBits;
        units[count++] = static_cast<std::filesystem::path::value_type>(length ? unit | moreUnits : unit);
    } while (length);
    return PathView(units, count);
}

// Undoes lengthUnits: 0xAC gives 44, 0x02 shifted by 7 adds 256, so the first path is the next 300
// characters and the second is the rest. `text` must be a stored pair, since the loop stops only
// at a unit without the top bit.
std::pair<PathView, PathView> pairOf(PathView text)
{
    std::size_t length = 0;
    std::size_t i = 0;
    for (int shift = 0;; shift += unitBits) {
        const auto unit = static_cast<PathUnit>(text[i++]);
        length |= static_cast<std::size_t>(unit & (moreUnits - 1)) << shift;
        if (!(unit & moreUnits)) {
            break;
        }
    }
    return {text.substr(i, length), text.substr(i + length)};
}

bool hasRoot(PathView stored)
{
#ifdef _WIN32
    return std::filesystem::path(stored).has_root_path();
#else
    return !stored.empty() && stored.front() == '/';
#endif
}

// A place kept as a folder and the part below it (LinePathParts) as one path text in `text`,
// joined as operator/ joins them.
void joinInto(PathText& text, PathView folder, PathView part)
{
    text.assign(folder);
    // An empty folder leaves the part alone, and a folder such as "/" gets no second separator.
    if (!text.empty() && !isSeparator(text.back())) {
        text += std::filesystem::path::preferred_separator;
    }
    text += part;
}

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
    // Clearing first would empty the source too if a log were assigned to itself.
    if (this != &other) {
        clear();
        append(other);
    }
    return *this;
}

std::string_view logKindName(LogKind kind)
{
    switch (kind) {
    case LogKind::note:
        return "note";
    case LogKind::dryRunBanner:
        return "dryRunBanner";
    case LogKind::refused:
        return "refused";
    case LogKind::noFiles:
        return "noFiles";
    case LogKind::recordFoldersLeftOut:
        return "recordFoldersLeftOut";
    case LogKind::folderUnreadable:
        return "folderUnreadable";
    case LogKind::cancelled:
        return "cancelled";
    case LogKind::recordNotSaved:
        return "recordNotSaved";
    case LogKind::placed:
        return "placed";
    case LogKind::renamed:
        return "renamed";
    case LogKind::skippedDuplicate:
        return "skippedDuplicate";
    case LogKind::replaced:
        return "replaced";
    case LogKind::replacedGone:
        return "replacedGone";
    case LogKind::failed:
        return "failed";
    case LogKind::wouldPlace:
        return "wouldPlace";
    case LogKind::wouldRename:
        return "wouldRename";
    case LogKind::wouldReplace:
        return "wouldReplace";
    case LogKind::foldersRemoved:
        return "foldersRemoved";
    case LogKind::wouldRemoveFolders:
        return "wouldRemoveFolders";
    case LogKind::folderNotRemoved:
        return "folderNotRemoved";
    case LogKind::sourceDeleted:
        return "sourceDeleted";
    case LogKind::sourceInTrash:
        return "sourceInTrash";
    case LogKind::wouldDeleteSource:
        return "wouldDeleteSource";
    case LogKind::sourceNotDeleted:
        return "sourceNotDeleted";
    case LogKind::restored:
        return "restored";
    case LogKind::undoFailed:
        return "undoFailed";
    case LogKind::sourceRestored:
        return "sourceRestored";
    case LogKind::sourceNotRestored:
        return "sourceNotRestored";
    case LogKind::sourceGoneFromTrash:
        return "sourceGoneFromTrash";
    case LogKind::folderNotRemade:
        return "folderNotRemade";
    case LogKind::entriesNotKept:
        return "entriesNotKept";
    case LogKind::skippedIdentical:
        return "skippedIdentical";
    }
    // Reached only by a value that is none of the kinds above.
    return "note";
}

void LogLines::add(std::string_view message, LogType type)
{
    addText(message, type, LogKind::note, 0);
}

void LogLines::setFileFolders(const std::filesystem::path& sourceFolder, const std::filesystem::path& targetFolder)
{
    // The folders apply from the next pair on; earlier pairs keep theirs. Replacing an entry that
    // has the same firstPair keeps the list strictly ascending, which foldersOfPair's search
    // relies on.
    const std::size_t firstPair = m_paths.size();
    if (!m_fileFolders.empty() && m_fileFolders.back().firstPair == firstPair) {
        m_fileFolders.pop_back(); // no line came under those folders
    }
    m_fileFolders.push_back({firstPair, sourceFolder.native(), targetFolder.native()});
}

void LogLines::addAbout(std::string_view message, LogType type, LogKind kind, PathView source, PathView target,
                        std::string_view error)
{
    // The error goes first because addError files it under the index the next line will get.
    if (!error.empty()) {
        addError(error);
    }
    if (source.empty() && target.empty()) {
        addText(message, type, kind, 0);
        return;
    }
    const FileFolders* folders = m_fileFolders.empty() ? nullptr : &m_fileFolders.back();
    const PathView sourcePart = folders ? partBelow(source, folders->source) : source;
    const PathView targetPart = folders ? partBelow(target, folders->target) : target;
    LengthUnits units;
    const std::size_t pair = m_paths.add({lengthUnits(sourcePart.size(), units), sourcePart, targetPart});
    // Stored one higher than the pair's index, because 0 marks a line without paths.
    addText(message, type, kind, static_cast<std::uint32_t>(pair + 1));
}

void LogLines::addError(std::string_view error)
{
    // Indexes are added in rising order, and each error has the same position in both lists;
    // errorOf needs both facts.
    m_errorLines.push_back(m_lines.size());
    m_errors.add(error);
}

void LogLines::addText(std::string_view message, LogType type, LogKind kind, std::uint32_t paths)
{
    message = message.substr(0, longestLine);
    // A message is never split over two blocks, and a block is only filled up to its reserved
    // room, so appending does not move the text already in it.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < message.size()) {
        // A line longer than a block gets a block of its own size.
        m_blocks.emplace_back().reserve(std::max(blockSize, message.size()));
    }
    std::string& block = m_blocks.back();
    // A 5-byte message of kind 2 and type 1 packs as 5 * 256 + 2 * 4 + 1 = 1289.
    const Place place{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                      static_cast<std::uint32_t>(message.size() << lengthShift) |
                          static_cast<std::uint32_t>(kind) << typeBits | static_cast<std::uint32_t>(type),
                      paths};
    block.append(message);
    m_lines.push_back(place);
}

void LogLines::append(const LogLines& other)
{
    // A null `lastFolders` can also mean that the other log's pair came before any folders, so
    // this flag marks the first pair. Without it, such a pair would be read back under the folders
    // this log already had.
    bool foldersSet = false;
    const FileFolders* lastFolders = nullptr;
    for (std::size_t index = 0; index < other.size(); ++index) {
        const LogLine line = other[index];
        if (const std::string_view error = other.errorOf(index); !error.empty()) {
            addError(error);
        }
        const std::uint32_t paths = other.m_lines[index].paths;
        if (paths == 0) {
            addText(line.message(), line.type(), line.kind(), 0);
            continue;
        }
        // The parts are copied as they are, under the same folders.
        const std::size_t otherPair = paths - 1;
        const FileFolders* folders = other.hasFolders(otherPair) ? &other.foldersOfPair(otherPair) : nullptr;
        if (!foldersSet || folders != lastFolders) {
            foldersSet = true;
            // Empty folders make the stored parts read back unchanged. The folders set last stay
            // in force for lines added to this log afterwards.
            setFileFolders(folders ? folders->source : PathText(), folders ? folders->target : PathText());
            lastFolders = folders;
        }
        const std::size_t pair = m_paths.add(other.m_paths[otherPair]);
        addText(line.message(), line.type(), line.kind(), static_cast<std::uint32_t>(pair + 1));
    }
}

void LogLines::clear()
{
    m_blocks.clear();
    m_lines.clear();
    m_paths = {};
    m_fileFolders.clear();
    m_errorLines.clear();
    m_errors = {};
}

bool LogLines::hasFolders(std::size_t pair) const
{
    // The list ascends, so its first entry decides: a pair added before any folders were given has
    // none.
    return !m_fileFolders.empty() && m_fileFolders.front().firstPair <= pair;
}

const LogLines::FileFolders& LogLines::foldersOfPair(std::size_t pair) const
{
    // The last folders given before the pair was added.
    const auto after = std::upper_bound(m_fileFolders.begin(), m_fileFolders.end(), pair,
                                        [](std::size_t value, const FileFolders& f) { return value < f.firstPair; });
    // With entries starting at pairs 0, 3 and 7, pair 5 finds the one at 7 and steps back to 3.
    // Only valid when hasFolders is true, or there is nothing to step back to.
    return *std::prev(after);
}

std::optional<LinePathTexts> LogLines::pathTextsOf(std::size_t index) const
{
    LinePathTexts texts;
    if (!pathTextsOf(index, texts)) {
        return std::nullopt;
    }
    return texts;
}

// Writes into the caller's strings, so a loop over many lines can reuse their memory. They stay
// untouched when the line has no paths.
bool LogLines::pathTextsOf(std::size_t index, LinePathTexts& texts) const
{
    LinePathParts parts;
    if (!pathPartsOf(index, parts)) {
        return false;
    }
    joinInto(texts.source, parts.sourceFolder, parts.source);
    joinInto(texts.target, parts.targetFolder, parts.target);
    return true;
}

// The parts are views into this log's own storage, not copies, so they must not be used after the
// log is cleared.
bool LogLines::pathPartsOf(std::size_t index, LinePathParts& parts) const
{
    const std::uint32_t paths = m_lines[index].paths;
    if (paths == 0) {
        return false;
    }
    const std::size_t pair = paths - 1;
    const auto [source, target] = pairOf(m_paths[pair]);
    const FileFolders* folders = hasFolders(pair) ? &foldersOfPair(pair) : nullptr;
    // A part that is empty (a place the line does not have) or a whole path has no folder before it.
    const auto folderBefore = [](const PathText* folder, PathView part) {
        return folder == nullptr || part.empty() || hasRoot(part) ? PathView() : PathView(*folder);
    };
    parts = {folderBefore(folders ? &folders->source : nullptr, source), source,
             folderBefore(folders ? &folders->target : nullptr, target), target};
    return true;
}

std::optional<LinePaths> LogLines::pathsOf(std::size_t index) const
{
    auto texts = pathTextsOf(index);
    if (!texts) {
        return std::nullopt;
    }
    return LinePaths{std::filesystem::path(std::move(texts->source)), std::filesystem::path(std::move(texts->target))};
}

std::string_view LogLines::errorOf(std::size_t index) const
{
    // lower_bound gives the first error line at or after `index`, so a line without an error may
    // land on a later line's; the comparison rules that out.
    const auto found = std::lower_bound(m_errorLines.begin(), m_errorLines.end(), index);
    if (found == m_errorLines.end() || *found != index) {
        return {};
    }
    return m_errors[static_cast<std::size_t>(found - m_errorLines.begin())];
}

LogLine LogLines::operator[](std::size_t index) const
{
    const Place& place = m_lines[index];
    const std::string& block = m_blocks[place.block];
    // Unpacks what addText packed: 1289 gives length 5, type 1289 & 3 = 1 and kind 322 & 63 = 2.
    // The message is a view into the block.
    return LogLine(std::string_view(block.data() + place.offset, place.lengthKindType >> lengthShift),
                   static_cast<LogType>(place.lengthKindType & ((1u << typeBits) - 1)),
                   static_cast<LogKind>((place.lengthKindType >> typeBits) & ((1u << kindBits) - 1)));
}

bool LogLines::operator==(const LogLines& other) const
{
    // Passing both ends makes logs of different lengths unequal instead of reading past the
    // shorter one.
    return std::equal(begin(), end(), other.begin(), other.end());
}

} // namespace quillmere
