#include "record/undo_log.h"

#include "quillmere/flatten_service.h"
#include "quillmere/json_text.h"
#include "quillmere/paths.h"

#include "record/flat_json_object.h"
#include "text/text_case.h"

#include <algorithm>
#include <charconv>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using namespace std::string_view_literals;

constexpr char hexDigits[] = "0123456789abcdef";

std::string toHex(PathView native)
{
    std::string out;
    out.reserve(native.size() * 2 * sizeof(fs::path::value_type));
    for (const auto unit : native) {
        auto value = static_cast<std::make_unsigned_t<fs::path::value_type>>(unit);
        for (int shift = static_cast<int>(sizeof(unit) * 8) - 4; shift >= 0; shift -= 4) {
            out += hexDigits[(value >> shift) & 0xF];
        }
    }
    return out;
}

std::optional<fs::path> fromHex(std::string_view hex)
{
    constexpr std::size_t digitsPerUnit = sizeof(fs::path::value_type) * 2;
    if (hex.size() % digitsPerUnit != 0) {
        return std::nullopt;
    }
    fs::path::string_type native;
    for (std::size_t i = 0; i < hex.size(); i += digitsPerUnit) {
        unsigned long value = 0;
        for (std::size_t k = 0; k < digitsPerUnit; ++k) {
            const char c = hex[i + k];
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return std::nullopt;
            }
            value = (value << 4) | static_cast<unsigned long>(digit);
        }
        native += static_cast<fs::path::value_type>(value);
    }
    return fs::path(std::move(native));
}

// Appends `"key":"text"` for a path given as its native text (as folders are kept: no path is
// made of it); the key is one of the log's own member names, plain ASCII words. True when the
// text went in as it is, so it needs no "…Raw" member.
bool putPathText(std::string& out, std::string_view key, PathView native)
{
    out += '"';
    out += key;
    out += "\":"sv;
#ifdef _WIN32
    appendJsonString(out, displayText(fs::path(native)));
    return true; // UTF-16 names always have a readable form
#else
    return appendJsonString(out, native); // bytes that are not UTF-8 become U+FFFD in there
#endif
}

void putPath(std::string& out, std::string_view key, const fs::path& path)
{
    putPathText(out, key, path.native());
}

// Appends `,"keyRaw":"hex"` for a path, given as its native text, that is not valid UTF-8.
void putRawPathText(std::string& out, std::string_view key, PathView native)
{
#ifdef _WIN32
    const bool readable = true; // UTF-16 names always have a readable form
#else
    const bool readable = detail::isValidUtf8(native);
#endif
    if (readable) {
        return;
    }
    out += ',';
    appendJsonString(out, std::string(key) + "Raw");
    out += ':';
    appendJsonString(out, toHex(native));
}

void putRawPath(std::string& out, std::string_view key, const fs::path& path)
{
    putRawPathText(out, key, path.native());
}

// `,"key":` for one of the log's own member names, which are plain ASCII words: written as they
// are, as every entry has several.
void putKey(std::string& out, std::string_view key)
{
    out += ",\""sv;
    out += key;
    out += "\":"sv;
}

// Number members such as `,"size":123`, gathered in a buffer and appended to `out` at once when
// the buffer is full or goes: a placed file has up to eight of them, and one append of them all is
// a good part cheaper than eight.
class NumberMembers {
public:
    explicit NumberMembers(std::string& out) : m_out(out) {}
    ~NumberMembers() { flush(); }
    NumberMembers(const NumberMembers&) = delete;
    NumberMembers& operator=(const NumberMembers&) = delete;

    template <class Number>
    void put(std::string_view key, Number value)
    {
        constexpr std::size_t beyondKey = 25; // the quotes, comma and colon, and up to 21 characters of number
        if (static_cast<std::size_t>(std::end(m_text) - m_at) < key.size() + beyondKey) {
            flush();
            if (sizeof m_text < key.size() + beyondKey) {
                putKey(m_out, key);
                m_out += std::to_string(value);
                return;
            }
        }
        *m_at++ = ',';
        *m_at++ = '"';
        m_at = std::copy(key.begin(), key.end(), m_at);
        *m_at++ = '"';
        *m_at++ = ':';
        m_at = std::to_chars(m_at, std::end(m_text), value).ptr;
    }
    // The two members that name a file, such as `,"dev":…,"ino":…`, when its identity is known;
    // the reading side is identityMember.
    void put(std::string_view device, std::string_view inode, const std::optional<fileops::Identity>& identity)
    {
        if (identity) {
            put(device, identity->device);
            put(inode, identity->inode);
        }
    }

private:
    void flush()
    {
        m_out.append(m_text, static_cast<std::size_t>(m_at - m_text));
        m_at = m_text;
    }

    std::string& m_out;
    char m_text[320]; // room for the eight members a placed file has at most
    char* m_at = m_text;
};

template <class Number>
void putNumber(std::string& out, std::string_view key, Number value)
{
    NumberMembers(out).put(key, value);
}

void putIdentity(std::string& out, std::string_view device, std::string_view inode,
                 const std::optional<fileops::Identity>& identity)
{
    NumberMembers(out).put(device, inode, identity);
}

// The members of an entry's facts beyond "src", "dest" and "mode", each only when known.
void putFacts(std::string& out, const PlacedFacts& facts)
{
    NumberMembers members(out);
    if (facts.size) {
        members.put("size", *facts.size);
    }
    if (facts.mtime) {
        members.put("mtime", *facts.mtime);
    }
    members.put("dev", "ino", facts.identity);
    if (facts.btime) {
        members.put("btime", *facts.btime);
    }
    if (facts.ctime) {
        members.put("ctime", *facts.ctime);
    }
    members.put("replacedDev", "replacedIno", facts.replacedIdentity);
}

// `"key":"text"` and, after it, `,"keyRaw":"hex"` when needed: for one-line journal objects, where
// the order of members does not matter to anyone. True when no raw member was needed.
bool putPathWithRaw(std::string& out, std::string_view key, PathView native)
{
    if (putPathText(out, key, native)) {
        return true;
    }
    putRawPathText(out, key, native);
    return false;
}

void putPathWithRaw(std::string& out, std::string_view key, const fs::path& path)
{
    putPathWithRaw(out, key, PathView(path.native()));
}

// A journal line holding one path.
std::string journalPathLine(std::string_view key, const fs::path& path)
{
    std::string out = "{";
    putPathWithRaw(out, key, path);
    out += "}\n"sv;
    return out;
}

void putFolders(std::string& out, const std::vector<FolderRecord>& folders)
{
    out += ",\"folders\":["sv;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += '{';
        putPathText(out, "path", folders[i].path);
        putNumber(out, "mode", folders[i].mode);
        putNumber(out, "mtime", folders[i].mtime);
        out += ",\"removed\":"sv;
        out += folders[i].removed ? "true" : "false";
        putRawPathText(out, "path", folders[i].path);
        out += '}';
    }
    out += ']';
}

// `,"sourceInTrash":…,"sourceFolder":…` and which folder it was; for a log's tail and a journal line.
void putSource(std::string& out, const TrashedSource& source)
{
    out += ',';
    putPathWithRaw(out, "sourceInTrash", source.trashed);
    out += ',';
    putPathWithRaw(out, "sourceFolder", source.folder);
    putIdentity(out, "sourceDev", "sourceIno", source.identity);
}

// `,"run":{…}`: what a history shows of the run.
void putRunFacts(std::string& out, const RunFacts& facts)
{
    if (!facts.byCategory && !facts.placed && !facts.partlyUndone) {
        return;
    }
    std::string inner;
    if (facts.byCategory) {
        inner += *facts.byCategory ? ",\"byCategory\":true" : ",\"byCategory\":false";
    }
    if (facts.placed) {
        putNumber(inner, "placed", *facts.placed);
    }
    if (facts.identical > 0) {
        putNumber(inner, "identical", facts.identical);
    }
    if (facts.partlyUndone) {
        inner += ",\"partlyUndone\":true"sv;
    }
    out += ",\"run\":{" + inner.substr(1) + "}";
}

// A parsed document's members, read as FlatJsonObject reads its own: an entry is taken the same
// way whichever of the two read it.
class DocumentMembers {
public:
    explicit DocumentMembers(const nlohmann::json& object) : m_object(object) {}

    std::optional<std::string_view> text(std::string_view key) const
    {
        const nlohmann::json* value = member(key);
        if (!value || !value->is_string()) {
            return std::nullopt;
        }
        return std::string_view(value->get_ref<const std::string&>());
    }
    std::optional<std::int64_t> integer(std::string_view key) const
    {
        const nlohmann::json* value = member(key);
        if (!value || !value->is_number_integer()) {
            return std::nullopt;
        }
        return value->get<std::int64_t>();
    }
    std::optional<std::uint64_t> unsignedInteger(std::string_view key) const
    {
        const nlohmann::json* value = member(key);
        if (!value || !value->is_number_unsigned()) {
            return std::nullopt;
        }
        return value->get<std::uint64_t>();
    }
    std::optional<bool> boolean(std::string_view key) const
    {
        const nlohmann::json* value = member(key);
        if (!value || !value->is_boolean()) {
            return std::nullopt;
        }
        return value->get<bool>();
    }

private:
    const nlohmann::json* member(std::string_view key) const
    {
        const auto it = m_object.find(std::string(key));
        return it == m_object.end() ? nullptr : &*it;
    }

    const nlohmann::json& m_object;
};

std::optional<std::int64_t> numberMember(const nlohmann::json& object, const char* key)
{
    return DocumentMembers(object).integer(key);
}

template <class Members>
std::optional<fileops::Identity> identityMember(const Members& object, std::string_view device, std::string_view inode)
{
    const auto dev = object.unsignedInteger(device);
    const auto ino = object.unsignedInteger(inode);
    if (!dev || !ino) {
        return std::nullopt;
    }
    return fileops::Identity{*dev, *ino};
}

std::optional<fileops::Identity> identityMember(const nlohmann::json& object, const char* device, const char* inode)
{
    return identityMember(DocumentMembers(object), device, inode);
}

// A path member as native text: its readable text, or the exact bytes of "<key>Raw" when they
// are what the text shows.
template <class Members>
std::optional<fs::path::string_type> pathTextMember(const Members& object, std::string_view key)
{
    const auto readable = object.text(key);
    if (!readable) {
        return std::nullopt;
    }
    std::string rawKey(key);
    rawKey += "Raw"sv;
    if (const auto raw = object.text(rawKey)) {
        if (auto exact = fromHex(*raw); exact && displayText(*exact) == *readable) {
            return std::move(*exact).native();
        }
    }
#ifdef _WIN32
    return pathFromUtf8(*readable).native();
#else
    return fs::path::string_type(*readable); // the path as it is, without taking it apart
#endif
}

// The facts an entry (or a journal's outcome line) holds; what it does not hold stays unknown.
RunFacts readRunFacts(const nlohmann::json& object)
{
    RunFacts facts;
    if (const auto byCategory = object.find("byCategory"); byCategory != object.end() && byCategory->is_boolean()) {
        facts.byCategory = byCategory->get<bool>();
    }
    facts.placed = numberMember(object, "placed");
    facts.identical = numberMember(object, "identical").value_or(0);
    const auto partly = object.find("partlyUndone");
    facts.partlyUndone = partly != object.end() && partly->is_boolean() && partly->get<bool>();
    return facts;
}

// Takes the source's place in the trash and its old folder together or not at all; with one of
// them missing, `source` stays as it was and its empty `trashed` goes on meaning that no source
// was moved. The identity may be unknown even when both are there.
void readSource(const nlohmann::json& object, TrashedSource& source)
{
    auto trashed = decodeLogPath(object, "sourceInTrash");
    auto folder = decodeLogPath(object, "sourceFolder");
    if (trashed && folder) {
        source.trashed = std::move(*trashed);
        source.folder = std::move(*folder);
        source.identity = identityMember(object, "sourceDev", "sourceIno");
    }
}

template <class Members>
void readFacts(const Members& object, PlacedFacts& facts)
{
    facts.size = object.integer("size");
    facts.mtime = object.integer("mtime");
    facts.identity = identityMember(object, "dev", "ino");
    facts.ctime = object.integer("ctime");
    facts.btime = object.integer("btime");
    if (auto replaced = identityMember(object, "replacedDev", "replacedIno")) {
        facts.replacedIdentity = replaced;
    }
}

void readFacts(const nlohmann::json& object, PlacedFacts& facts)
{
    readFacts(DocumentMembers(object), facts);
}

// Does not return: callers use the optionals they have just tested right after calling it, without
// a return or an else of their own. Keep it throwing on every path.
[[noreturn]] void refuse(const fs::path& path, const std::string& what)
{
    throw FlattenError("The undo log \"" + displayText(path) + "\" " + what);
}

// The run's mode, root and dest from a log object or a journal head.
void readRun(const nlohmann::json& object, const fs::path& path, UndoRecord& record)
{
    // Mode, root and dest are all needed, as nothing can be undone without knowing what was done
    // and where. The mode is checked first and taken as spelled, "move" or "copy" exactly, so a
    // log with any other word is refused instead of being treated as one of the two.
    const auto mode = object.find("mode");
    if (mode == object.end() || !mode->is_string()) {
        refuse(path, "does not have the expected shape.");
    }
    const std::string name = mode->get<std::string>();
    if (name != "move" && name != "copy") {
        refuse(path, "has an unknown mode \"" + sanitizeUtf8(name) + "\".");
    }
    record.mode = name == "move" ? FlattenMode::move : FlattenMode::copy;
    const auto root = decodeLogPath(object, "root");
    const auto dest = decodeLogPath(object, "dest");
    if (!root || !dest) {
        refuse(path, "does not have the expected shape.");
    }
    record.root = *root;
    record.dest = *dest;
}

// An entry from its members; nothing when its "src" or "dest" is not a path.
template <class Members>
std::optional<RecordEntry> entryOf(const Members& object)
{
    auto src = pathTextMember(object, "src");
    auto dest = pathTextMember(object, "dest");
    if (!src || !dest) {
        return std::nullopt;
    }
    RecordEntry entry;
    entry.src = std::move(*src);
    entry.dest = std::move(*dest);
    if (auto replaced = pathTextMember(object, "replacedInTrash")) {
        entry.replacedInTrash = std::move(*replaced);
    }
    if (auto part = pathTextMember(object, "part")) {
        entry.part = std::move(*part);
    }
    if (auto identicalTo = pathTextMember(object, "identicalTo")) {
        entry.identicalTo = std::move(*identicalTo);
    }
    readFacts(object, entry.facts);
    return entry;
}

RecordEntry readEntry(const nlohmann::json& object, const fs::path& path)
{
    std::optional<RecordEntry> entry;
    if (object.is_object()) {
        entry = entryOf(DocumentMembers(object));
    }
    if (!entry) {
        refuse(path, "has a malformed entry.");
    }
    return std::move(*entry);
}

// A folder of the source from its members (a journal names its path "folder", a log "path").
template <class Members>
std::optional<FolderRecord> folderOf(const Members& object, bool namedFolder)
{
    auto folderPath = pathTextMember(object, namedFolder ? "folder" : "path");
    const auto mode = object.integer("mode");
    if (!folderPath || !mode) {
        return std::nullopt;
    }
    FolderRecord folder;
    folder.path = std::move(*folderPath);
    folder.mode = static_cast<std::uint32_t>(*mode);
    folder.mtime = object.integer("mtime").value_or(0);
    folder.removed = object.boolean("removed").value_or(false);
    return folder;
}

std::optional<FolderRecord> readFolder(const nlohmann::json& object)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    return folderOf(DocumentMembers(object), object.contains("folder"));
}

UndoRecord parseLog(const std::string& text, const fs::path& path)
{
    // Each object of "entries" and "folders" is read as soon as it is parsed and left out of the
    // document: a run over a million files has a log of a million entries, and a document of
    // them all would take gigabytes.
    UndoRecord record;
    // The name of the top-level member being parsed. The callback is told of a key and of its
    // value separately, so the name has to be remembered between the calls.
    std::string topKey;
    int listsOfEntries = 0;
    bool inList = false;
    // Called by the parser at each key, value, start and end, with the nesting depth. Top-level
    // keys and lists come at depth 1, and an object directly inside such a list ends at depth 2.
    // An object inside a top-level object, such as one within "run", ends at depth 2 as well,
    // which is why `inList` is tested too. Returning false drops the finished object from the
    // document.
    const auto takeEach = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (depth == 1 && event == Event::key) {
            topKey = parsed.get<std::string>();
        } else if (depth == 1 && (event == Event::array_start || event == Event::array_end)) {
            inList = event == Event::array_start;
            listsOfEntries += inList && topKey == "entries" ? 1 : 0;
        } else if (depth == 2 && inList && event == Event::object_end) {
            if (topKey == "entries") {
                record.entries.push_back(readEntry(parsed, path));
                return false;
            }
            if (topKey == "folders") {
                if (auto read = readFolder(parsed)) {
                    record.folders.push_back(std::move(*read));
                }
                return false;
            }
        }
        return true;
    };
    nlohmann::json log;
    try {
        log = nlohmann::json::parse(text, takeEach);
    } catch (const nlohmann::json::exception&) {
        refuse(path, "is not valid JSON.");
    }
    // Exactly one list is demanded because of repeated keys: the document would keep just the last
    // "entries", while the callback has already collected the objects of both lists into the
    // record.
    if (!log.is_object() || !log.contains("entries") || !log["entries"].is_array() || listsOfEntries != 1) {
        refuse(path, "does not have the expected shape.");
    }
    if (!log["entries"].empty()) {
        refuse(path, "has a malformed entry."); // what is left of the list is not an object
    }
    readRun(log, path, record);
    readSource(log, record.source);
    if (const auto run = log.find("run"); run != log.end() && run->is_object()) {
        record.facts = readRunFacts(*run);
    }
    return record;
}

// Replays the lines in the order they were written. An entry starts out unconfirmed, later lines
// fill it in, and "done" confirms or removes it. So a head, an entry with a "part" and
// {"done":true,"size":5} give one confirmed entry of size 5 without a part; had the run died
// before the last line, the entry would remain unconfirmed with its part named. The order of the
// tests matters: an entry line may hold "part" too, so "src" is looked for first.
UndoRecord parseJournal(const std::string& text, const fs::path& path)
{
    UndoRecord record;
    record.unfinished = true;
    bool headRead = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break; // a line cut short by the crash: it was never acted on
        }
        nlohmann::json line;
        try {
            line = nlohmann::json::parse(std::string_view(text).substr(start, end - start));
        } catch (const nlohmann::json::exception&) {
            refuse(path, "is not valid JSON.");
        }
        start = end + 1;
        if (!line.is_object()) {
            refuse(path, "does not have the expected shape.");
        }
        if (!headRead) {
            readRun(line, path, record);
            record.facts = readRunFacts(line);
            // The head mentions byCategory only when it is true, so in a journal its absence means
            // false. In a finished log it stays unknown.
            record.facts.byCategory = record.facts.byCategory.value_or(false);
            headRead = true;
        } else if (line.contains("src")) {
            record.entries.push_back(readEntry(line, path));
            record.entries.back().confirmed = false;
        } else if (line.contains("done")) {
            if (record.entries.empty()) {
                refuse(path, "has a malformed entry.");
            }
            const bool done = line["done"].is_boolean() && line["done"].get<bool>();
            if (!done) {
                // A file that was not placed leaves no entry. From here on the entry before it is
                // the last one again, so no further line about this file may follow its outcome.
                record.entries.pop_back();
                continue;
            }
            RecordEntry& last = record.entries.back();
            last.confirmed = true;
            // Once the outcome is known the temporary copy is no longer there to be looked for
            // under its own name.
            last.part.clear();
            // encodeJournalOutcome leaves the replaced file's identity out, so what an earlier
            // "replacing" or "replacedInTrash" line told has to outlive the reading of this line's
            // facts. The other facts are taken from this line alone.
            const auto replacedIdentity = last.facts.replacedIdentity;
            readFacts(line, last.facts);
            last.facts.replacedIdentity = last.facts.replacedIdentity ? last.facts.replacedIdentity : replacedIdentity;
            // For an identical file the outcome line tells where it lies in the trash, which could
            // not be known when its entry was written with an empty "dest". An ordinary entry
            // keeps the destination it was announced with.
            if (auto trashed = decodeLogPath(line, "dest"); trashed && last.isIdentical()) {
                last.dest = std::move(*trashed).native();
            }
        } else if (line.contains("part")) {
            if (record.entries.empty()) {
                refuse(path, "has a malformed entry.");
            }
            if (auto part = decodeLogPath(line, "part")) {
                record.entries.back().part = std::move(*part).native();
            }
        } else if (line.contains("replacing")) {
            if (record.entries.empty()) {
                refuse(path, "has a malformed entry.");
            }
            // Marks the entry as replacing a file without naming a place in the trash. If the
            // replaced file does go to the trash, a later "replacedInTrash" line adds the place
            // and tells the identity again. Both lines overwrite the identity, even with an
            // unknown one.
            record.entries.back().facts.replacedIdentity = identityMember(line, "replacedDev", "replacedIno");
            record.entries.back().replacing = true;
        } else if (line.contains("replacedInTrash")) {
            if (record.entries.empty()) {
                refuse(path, "has a malformed entry.");
            }
            if (auto replaced = decodeLogPath(line, "replacedInTrash")) {
                record.entries.back().replacedInTrash = std::move(*replaced).native();
                record.entries.back().facts.replacedIdentity = identityMember(line, "replacedDev", "replacedIno");
            }
        } else if (line.contains("sourceInTrash")) {
            readSource(line, record.source);
        } else if (line.contains("total")) {
            record.facts.total = numberMember(line, "total");
        } else if (line.contains("kept")) {
            record.facts.kept = line["kept"].is_boolean() && line["kept"].get<bool>();
        } else if (auto folder = readFolder(line)) {
            // A line of no known kind ends up at readFolder, which finds no path in it, and is
            // passed over. The mark from encodeJournalFinished is read this way: it changes
            // nothing in the record.
            record.folders.push_back(std::move(*folder));
        }
    }
    if (!headRead) {
        refuse(path, "does not have the expected shape.");
    }
    return record;
}

// An entry's members up to its optional ones: "src", "dest" and "mode" first, as they always were.
void putEntryHead(std::string& out, FlattenMode mode, PathView src, PathView dest)
{
    out += '{';
    const bool srcPlain = putPathText(out, "src", src);
    out += ',';
    const bool destPlain = putPathText(out, "dest", dest);
    out += ",\"mode\":\""sv; // the mode's name is a plain word
    out += modeName(mode);
    out += '"';
    if (!srcPlain) {
        putRawPathText(out, "src", src);
    }
    if (!destPlain) {
        putRawPathText(out, "dest", dest);
    }
}

} // namespace

void appendLogEntry(std::string& out, FlattenMode mode, PathView src, PathView dest, PathView replacedInTrash,
                    const PlacedFacts& facts, PathView identicalTo)
{
    putEntryHead(out, mode, src, dest);
    if (!replacedInTrash.empty()) {
        out += ',';
        putPathWithRaw(out, "replacedInTrash", replacedInTrash);
    }
    if (!identicalTo.empty()) {
        out += ',';
        putPathWithRaw(out, "identicalTo", identicalTo);
    }
    putFacts(out, facts);
    out += '}';
}

void appendFacts(std::string& out, const PlacedFacts& facts)
{
    putFacts(out, facts);
}

void appendLogEntry(std::string& out, FlattenMode mode, PathView src, PathView dest, std::string_view factsText)
{
    putEntryHead(out, mode, src, dest);
    out += factsText;
    out += '}';
}

// Without a version every fact stays unknown. The replaced file's identity is not part of a placed
// file's version, so the caller has to set it.
PlacedFacts PlacedFacts::of(const std::optional<fileops::Version>& placed, bool copy)
{
    PlacedFacts facts;
    if (placed) {
        facts.identity = placed->identity;
        facts.btime = placed->btime;
        // A moved file is the user's own however it changes: only which file it is counts. A
        // copy is deleted by undo, so everything that shows it was touched is kept.
        if (copy) {
            facts.size = placed->size;
            facts.mtime = placed->mtime;
            facts.ctime = placed->ctime;
        }
    }
    return facts;
}

std::string encodeUndoLogHead(FlattenMode mode, const fs::path& root, const fs::path& dest)
{
    std::string out = "{\"mode\":";
    appendJsonString(out, modeName(mode));
    out += ',';
    putPath(out, "root", root);
    out += ',';
    putPath(out, "dest", dest);
    out += ",\"entries\":["sv;
    return out;
}

// Closes the list the head opened. The raw forms of root and dest come only here, after the
// entries; readers find members by name, so it does not matter to them. "run" has to stay the last
// member for findRunFacts to find it at the end of the text.
std::string encodeUndoLogTail(const fs::path& root, const fs::path& dest, const std::vector<FolderRecord>& folders,
                              const TrashedSource& source, const RunFacts& facts)
{
    std::string out = "]";
    putRawPath(out, "root", root);
    putRawPath(out, "dest", dest);
    if (!folders.empty()) {
        putFolders(out, folders);
    }
    if (!source.trashed.empty()) {
        putSource(out, source);
    }
    putRunFacts(out, facts);
    out += '}';
    return out;
}

std::string encodeUndoLog(FlattenMode mode, const fs::path& root, const fs::path& dest, std::string_view entries,
                          const std::vector<FolderRecord>& folders, const TrashedSource& source, const RunFacts& facts)
{
    std::string out = encodeUndoLogHead(mode, root, dest);
    out += entries;
    out += encodeUndoLogTail(root, dest, folders, source, facts);
    return out;
}

// Writes a record that was read before, from a log or a journal, as a finished log. What only a
// journal knows is not carried over: whether an entry was confirmed or replacing, its temporary
// copy, and the run's "total" and "kept".
std::string encodeUndoLog(const UndoRecord& record)
{
    std::string entries;
    for (const RecordEntry& entry : record.entries) {
        if (!entries.empty()) {
            entries += ',';
        }
        appendLogEntry(entries, record.mode, entry.src, entry.dest, entry.replacedInTrash, entry.facts,
                       entry.identicalTo);
    }
    return encodeUndoLog(record.mode, record.root, record.dest, entries, record.folders, record.source, record.facts);
}

std::string encodeJournalHead(FlattenMode mode, const fs::path& root, const fs::path& dest, bool byCategory)
{
    std::string out = "{\"mode\":";
    appendJsonString(out, modeName(mode));
    out += ',';
    putPathWithRaw(out, "root", root);
    out += ',';
    putPathWithRaw(out, "dest", dest);
    if (byCategory) {
        out += ",\"byCategory\":true"sv;
    }
    out += "}\n"sv;
    return out;
}

std::string encodeJournalEntry(const fs::path& src, const fs::path& dest, const fs::path& part)
{
    std::string out;
    appendJournalEntry(out, src.native(), dest.native(), part.native());
    return out;
}

bool appendJournalEntry(std::string& out, PathView src, PathView dest, PathView part)
{
#ifndef _WIN32
    // Most entries: two paths that go in as they are, and no temporary name.
    if (part.empty() && isPlainJsonText(src) && isPlainJsonText(dest)) {
        out += R"({"src":")"sv;
        out += src;
        out += R"(","dest":")"sv;
        out += dest;
        out += "\"}\n"sv;
        return true;
    }
#endif
    out.reserve(out.size() + src.size() + dest.size() + part.size() + 32);
    out += '{';
    const bool srcPlain = putPathWithRaw(out, "src", src);
    out += ',';
    const bool destPlain = putPathWithRaw(out, "dest", dest);
    if (!part.empty()) {
        out += ',';
        putPathWithRaw(out, "part", part);
    }
    out += "}\n"sv;
    return srcPlain && destPlain && part.empty();
}

void appendLogEntryAfter(std::string& out, std::string_view journalLine, FlattenMode mode, std::string_view factsText)
{
    out += journalLine.substr(0, journalLine.size() - 2); // all but its "}\n"
    out += ",\"mode\":\""sv;
    out += modeName(mode);
    out += '"';
    out += factsText;
    out += '}';
}

std::string encodeJournalEntry(const RecordEntry& entry)
{
    return encodeJournalEntry(entry.src, entry.dest, entry.part);
}

std::string encodeJournalIdentical(const fs::path& src, const fs::path& identicalTo,
                                   const std::optional<fileops::Identity>& identity)
{
    std::string out = "{";
    putPathWithRaw(out, "src", src);
    out += ",\"dest\":\"\","sv;
    putPathWithRaw(out, "identicalTo", identicalTo);
    putIdentity(out, "dev", "ino", identity);
    out += "}\n"sv;
    return out;
}

std::string encodeJournalIdenticalTrashed(const fs::path& trashed, const std::optional<fileops::Identity>& identity)
{
    std::string out = "{\"done\":true,";
    putPathWithRaw(out, "dest", trashed);
    putIdentity(out, "dev", "ino", identity);
    out += "}\n"sv;
    return out;
}

std::string encodeJournalReplaced(const fs::path& trashed, const std::optional<fileops::Identity>& identity)
{
    std::string out = "{";
    putPathWithRaw(out, "replacedInTrash", trashed);
    putIdentity(out, "replacedDev", "replacedIno", identity);
    out += "}\n"sv;
    return out;
}

std::string encodeJournalReplacing(const std::optional<fileops::Identity>& identity)
{
    std::string out = "{\"replacing\":true";
    putIdentity(out, "replacedDev", "replacedIno", identity);
    out += "}\n"sv;
    return out;
}

std::string encodeJournalPart(const fs::path& temporary)
{
    return journalPathLine("part", temporary);
}

std::string encodeJournalOutcome(bool done, const PlacedFacts& facts)
{
    std::string out;
    appendJournalOutcome(out, done, facts);
    return out;
}

void appendJournalOutcome(std::string& out, bool done, const PlacedFacts& facts)
{
    out.reserve(out.size() + 160); // room for every fact: no growing while it is written
    out += done ? "{\"done\":true" : "{\"done\":false";
    if (done) {
        PlacedFacts placed = facts;
        placed.replacedIdentity.reset(); // told with the replaced file's own line
        putFacts(out, placed);
    }
    out += "}\n"sv;
}

void appendJournalDone(std::string& out, std::string_view factsText)
{
    out += "{\"done\":true"sv;
    out += factsText;
    out += "}\n"sv;
}

std::string encodeJournalFolder(const FolderRecord& folder)
{
    std::string out = "{";
    putPathWithRaw(out, "folder", PathView(folder.path));
    putNumber(out, "mode", folder.mode);
    putNumber(out, "mtime", folder.mtime);
    out += folder.removed ? ",\"removed\":true}\n" : "}\n";
    return out;
}

std::string encodeJournalSourceTrashed(const TrashedSource& source)
{
    std::string out = "{";
    putSource(out, source);
    out.erase(1, 1); // the comma putSource begins with
    out += "}\n"sv;
    return out;
}

std::string encodeJournalTotal(std::int64_t total)
{
    return "{\"total\":" + std::to_string(total) + "}\n";
}

std::string encodeJournalKept()
{
    return "{\"kept\":true}\n";
}

std::string encodeJournalFinished()
{
    return "{\"finished\":true}\n";
}

// Finds the run's facts without parsing the whole log; the end of its text is enough, provided the
// "run" object lies whole inside it. The search goes backwards because the object is written last.
// A file name cannot be mistaken for it, as quotes inside a JSON string are escaped. Gives nothing
// when the object is missing, cut off or not valid JSON.
std::optional<RunFacts> findRunFacts(std::string_view logEnd)
{
    const auto start = logEnd.rfind("\"run\":{");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const auto end = logEnd.find('}', start);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // The text sought is 7 characters long and its brace is at start + 6. For start 10 and end 30
    // the object runs from 16 to 30, which is 30 - 10 - 5 = 15 characters. With the last argument
    // false, bad JSON gives a discarded value instead of an exception, and the test below turns it
    // away.
    const auto run = nlohmann::json::parse(logEnd.substr(start + 6, end - start - 5), nullptr, false);
    if (!run.is_object()) {
        return std::nullopt;
    }
    return readRunFacts(run);
}

// Reads the number from names like undo_42.json or undo_42.journal: 4, then 4 * 10 + 2 = 42. Only
// the last extension is looked at, and the rest of the name after "undo_" must be digits alone, so
// undo_42.json.tmp and undo_42b.json have no number.
std::optional<long long> runNumberOf(const fs::path& path)
{
    const fs::path extension = path.extension();
    if (extension != fs::path(".json") && extension != fs::path(".journal")) {
        return std::nullopt;
    }
    const std::string stem = displayText(path.stem());
    // 5 is the length of "undo_", and at least one digit must follow. At most 18 digits may: the
    // largest such number is below 10^18 and fits a long long, while 19 digits could overflow in
    // the loop.
    if (!stem.starts_with("undo_") || stem.size() == 5 || stem.size() > 5 + 18) {
        return std::nullopt;
    }
    long long number = 0;
    for (const char c : std::string_view(stem).substr(5)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

bool isJournal(const fs::path& path)
{
    return path.extension() == ".journal";
}

std::optional<std::optional<FolderRecord>> readFlatFolder(std::string_view text, std::size_t& length)
{
    FlatJsonObject flat;
    if (!flat.read(text, length)) {
        return std::nullopt;
    }
    return folderOf(flat, flat.contains("folder"));
}

namespace {

// The text of the plain string that `text` starts with after `opening` (`{"src":"` or `","dest":"`):
// nothing when it does not start so, or the string holds an escape.
std::optional<std::string_view> plainStringAfter(std::string_view text, std::string_view opening)
{
    if (!text.starts_with(opening)) {
        return std::nullopt;
    }
    const std::size_t end = text.find('"', opening.size());
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view value = text.substr(opening.size(), end - opening.size());
    if (value.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    return value;
}

// An entry as the log writes it, checked when the log was opened, starts with its "src" and
// "dest": when both are plain strings and the entry names no other (no second "src" or "dest",
// no raw member), they are its places, taken without reading the rest of it.
std::optional<std::pair<std::string_view, std::string_view>> leadingPlaceTexts(std::string_view text)
{
    const auto src = plainStringAfter(text, R"({"src":")"sv);
    if (!src) {
        return std::nullopt;
    }
    const std::string_view afterSrc = text.substr(src->size() + 8);
    const auto dest = plainStringAfter(afterSrc, R"(","dest":")"sv);
    if (!dest) {
        return std::nullopt;
    }
    // Any later text that starts "src" or "dest" after a quote may be such a member: the full
    // read decides then. The quotes are found a word at a time.
    const std::string_view rest = afterSrc.substr(dest->size() + 10);
    for (std::size_t quote = rest.find('"'); quote != std::string_view::npos; quote = rest.find('"', quote + 1)) {
        const std::string_view after = rest.substr(quote + 1);
        if (after.starts_with("src"sv) || after.starts_with("dest"sv)) {
            return std::nullopt;
        }
    }
    return std::pair{*src, *dest};
}

} // namespace

bool parseLogEntryPlaceTexts(std::string_view text, PathView& src, PathView& dest)
{
#ifdef _WIN32
    (void)text, (void)src, (void)dest;
    return false; // the log's UTF-8 is not the native text
#else
    const auto places = leadingPlaceTexts(text);
    if (places) {
        src = places->first;
        dest = places->second;
    }
    return places.has_value();
#endif
}

RecordEntry parseLogEntryPlaces(std::string_view text, const fs::path& path)
{
    if (const auto places = leadingPlaceTexts(text)) {
        RecordEntry entry;
#ifdef _WIN32
        entry.src = pathFromUtf8(places->first).native();
        entry.dest = pathFromUtf8(places->second).native();
#else
        entry.src.assign(places->first);
        entry.dest.assign(places->second);
#endif
        return entry;
    }
    RecordEntry whole = parseLogEntry(text, path);
    RecordEntry entry;
    entry.src = std::move(whole.src);
    entry.dest = std::move(whole.dest);
    return entry;
}

RecordEntry parseLogEntry(std::string_view text, const fs::path& path)
{
    // The shape the log writes is read directly; anything else goes through the full parser.
    std::size_t length = 0;
    if (FlatJsonObject flat; flat.read(text, length) && length == text.size()) {
        if (auto entry = entryOf(flat)) {
            return std::move(*entry);
        }
    }
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        refuse(path, "is not valid JSON.");
    }
    return readEntry(object, path);
}

namespace {

// Follows the parse of one entry without building it: an object whose last "src" and "dest"
// members are strings is what readEntry takes, whatever else it holds.
class EntryShape : public nlohmann::json_sax<nlohmann::json> {
public:
    // True only for text whose outermost value is an object; a list holding a perfectly good entry
    // does not count, as `m_object` is set at depth 0 alone.
    bool wellFormed() const { return m_object && m_srcIsText && m_destIsText; }

    bool null() override { return value(false); }
    bool boolean(bool) override { return value(false); }
    bool number_integer(number_integer_t) override { return value(false); }
    bool number_unsigned(number_unsigned_t) override { return value(false); }
    bool number_float(number_float_t, const string_t&) override { return value(false); }
    bool string(string_t&) override { return value(true); }
    bool binary(binary_t&) override { return value(false); }
    bool start_object(std::size_t) override
    {
        if (m_depth == 0) {
            m_object = true;
        } else {
            // Tells the member that its value is not text, and must do so before the depth goes
            // up, since value() heeds depth 1 alone. In {"src":"a","dest":{"dest":"b"}} the outer
            // "dest" is marked as not text here, and the inner one at depth 2 changes nothing, so
            // the entry is not well formed.
            value(false);
        }
        ++m_depth;
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        value(false);
        ++m_depth;
        return true;
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool key(string_t& name) override
    {
        // Keys of nested objects are ignored, so that a "src" further down cannot pass for the
        // entry's own.
        if (m_depth == 1) {
            m_key = name == "src" ? Key::src : name == "dest" ? Key::dest : Key::other;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Key { other, src, dest };

    // A member's value at the entry's own level decides what its key holds now (the last one wins).
    bool value(bool text)
    {
        if (m_depth == 1) {
            if (m_key == Key::src) {
                m_srcIsText = text;
            } else if (m_key == Key::dest) {
                m_destIsText = text;
            }
        }
        // Goes on even after a value of the wrong type: the rest may still hold a repeated key
        // that puts it right, and the syntax has to be checked to the end.
        return true;
    }

    int m_depth = 0;
    Key m_key = Key::other;
    bool m_object = false;
    bool m_srcIsText = false;
    bool m_destIsText = false;
};

} // namespace

void checkLogEntry(std::string_view text, const fs::path& path)
{
    std::size_t length = 0;
    if (FlatJsonObject flat;
        flat.read(text, length) && length == text.size() && flat.text("src") && flat.text("dest")) {
        return;
    }
    EntryShape shape;
    if (!nlohmann::json::sax_parse(text, &shape, nlohmann::json::input_format_t::json, /*strict=*/true)) {
        refuse(path, "is not valid JSON.");
    }
    if (!shape.wellFormed()) {
        refuse(path, "has a malformed entry.");
    }
}

UndoRecord parseUndoRecord(const std::string& text, const fs::path& path)
{
    return isJournal(path) ? parseJournal(text, path) : parseLog(text, path);
}

// Works the two paths out on the first call and keeps them in the record, which is written to even
// though it is passed as const. Later changes to the root or dest are not noticed once `made` is
// set. The reference points into the record and is valid no longer than it.
const CanonicalFolders& canonicalFolders(const UndoRecord& record)
{
    if (!record.canonical.made) {
        record.canonical = {canonicalPath(record.root), canonicalPath(record.dest), true};
    }
    return record.canonical;
}

std::optional<fs::path> decodeLogPath(const nlohmann::json& object, const std::string& key)
{
    auto text = pathTextMember(DocumentMembers(object), key);
    if (!text) {
        return std::nullopt;
    }
    return fs::path(std::move(*text));
}

} // namespace quillmere::detail
