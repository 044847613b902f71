#pragma once
// The undo log file: one compact JSON object {"mode","root","dest","entries":[{"src","dest","mode"}]}.
// Members beyond these always come after them, so readers of the older form still read it:
// - "<key>Raw": the exact bytes, in hex, of a path that is not valid UTF-8;
// - "replacedInTrash": where the file that this entry's file replaced went in the trash;
// - "identicalTo": the entry's file held the same bytes as the file at this path, its target, so
//   it was not placed again but sent to the trash; its "dest" is where it is in the trash;
// - "size", "mtime": the copy as the run made it (copy runs), so undo can tell it was changed;
// - "dev", "ino", "btime", "ctime": which file the run placed (with its birth time where the
//   file system keeps one), and a copy's change time then, so undo takes back only that file and
//   deletes only a copy nobody touched since;
// - "replacedDev", "replacedIno": which file went to the trash as "replacedInTrash";
// - "sourceInTrash", "sourceFolder", "sourceDev", "sourceIno": where a source folder the run
//   deleted went in the trash, the folder as the user spelled it, and which folder it was;
// - "folders": the folders of the source as the run found them, to re-create them as they were;
// - "run", last of all so a history reads it from the file's end: {"byCategory","placed"}, then
//   "identical" when the run sent files to the trash as identical (they have entries too), and,
//   once an undo failed on some entries and kept only those, "partlyUndone".
//
// While a run is going its record is a journal beside the logs, "undo_<ms>.journal", one JSON
// object per line: a head with the run's "mode", "root" and "dest"; for each file, its entry
// before anything is done to it, then {"done":true|false} once it is known whether it moved (for
// a file sent to the trash as identical, with its "dest" there); and the source folders. A finished run turns it into "undo_<ms>.json"; a run that died leaves it,
// and undo reads it the same way.

#include "quillmere/records.h"

#include "platform/file_ops.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::detail {

/// A folder below the source as the run found it.
struct FolderRecord {
    std::filesystem::path::string_type path; ///< plain text: a run may record many folders
    std::uint32_t mode = 0;                  ///< permission bits
    std::int64_t mtime = 0;                  ///< nanoseconds since the epoch
    bool removed = false;                    ///< the run's sweep removed it
};

/// What a run knows of a file it placed and of the file it replaced; each may be missing (older
/// logs, or a stamp that could not be read).
struct PlacedFacts {
    std::optional<std::int64_t> size;                  ///< copy runs: the copy's size
    std::optional<std::int64_t> mtime;                 ///< copy runs: the copy's modification time (ns)
    std::optional<fileops::Identity> identity;         ///< the placed file
    std::optional<std::int64_t> ctime;                 ///< copy runs: the copy's change time (ns)
    std::optional<std::int64_t> btime;                 ///< the placed file's birth time (ns)
    std::optional<fileops::Identity> replacedIdentity; ///< the file that went to the trash

    /// The facts of a file just placed: its identity, and in a copy run its size, time and
    /// change time too.
    static PlacedFacts of(const std::optional<fileops::Version>& placed, bool copy);
};

/// One file of a run. Paths are plain text: undo holds every entry of a run at once.
struct RecordEntry {
    using PathText = std::filesystem::path::string_type;
    PathText src;
    PathText dest;
    PathText replacedInTrash; ///< empty when the file replaced nothing
    PlacedFacts facts;
    PathText part;          ///< a cross-device copy's temporary file, if it may be left
    bool confirmed = true;  ///< false: the run died before it knew whether the file moved
    bool replacing = false; ///< a dead run was sending the file at "dest" to the trash
    /// Not placed, as the file here holds the same bytes: "dest" is where it went in the trash
    /// (empty while a dead run did not get to say). Empty for a file the run placed.
    PathText identicalTo;

    bool isIdentical() const { return !identicalTo.empty(); }
};

/// A source folder a run sent to the trash.
struct TrashedSource {
    std::filesystem::path trashed; ///< where it is in the trash; empty when the run deleted none
    std::filesystem::path folder;  ///< the folder as the user spelled it
    std::optional<fileops::Identity> identity;
};

/// What a history of runs shows of a run beyond its folders and mode; unknown in older logs.
struct RunFacts {
    std::optional<bool> byCategory;
    std::optional<std::int64_t> placed; ///< files the run placed
    std::int64_t identical = 0;         ///< files it sent to the trash as identical: entries too
    bool partlyUndone = false;          ///< an undo failed on some entries: only those are left
    std::optional<std::int64_t> total;  ///< files a run that died set out to handle (its journal)
    bool kept = false;                  ///< the user chose to keep what a run that died did
};

/// A record's folders in canonical form, worked out on first use: every entry is held to them.
struct CanonicalFolders {
    std::filesystem::path root;
    std::filesystem::path dest;
    bool made = false;
};

/// What one run did, as a finished log or an unfinished run's journal holds it.
struct UndoRecord {
    FlattenMode mode = FlattenMode::move;
    std::filesystem::path root;
    std::filesystem::path dest;
    std::vector<RecordEntry> entries;
    std::vector<FolderRecord> folders;
    TrashedSource source;
    RunFacts facts;
    bool unfinished = false;            ///< read from the journal of a run that did not end
    mutable CanonicalFolders canonical; ///< see canonicalFolders()
};

/// `record`'s root and dest in canonical form, made once (its folders never change once read).
const CanonicalFolders& canonicalFolders(const UndoRecord& record);

/// The finished log's text: the original members first, in their order, the added ones after.
std::string encodeUndoLog(const UndoRecord& record);

/// A path's native text, as the run's hot loop holds its paths.
using PathView = std::basic_string_view<std::filesystem::path::value_type>;

/// Appends one entry of the finished log, without a separating comma; a run hands each entry in
/// this form to its log as it goes.
void appendLogEntry(std::string& out, FlattenMode mode, PathView src, PathView dest, PathView replacedInTrash,
                    const PlacedFacts& facts, PathView identicalTo = {});
/// The members `facts` adds to an entry (`,"dev":…` and on), for a file whose log entry and
/// journal outcome both carry them: written once, given to both.
void appendFacts(std::string& out, const PlacedFacts& facts);
/// appendLogEntry of a file placed over nothing, its facts written by appendFacts.
void appendLogEntry(std::string& out, FlattenMode mode, PathView src, PathView dest, std::string_view factsText);

/// The finished log's text around `entries`, entries appended by appendLogEntry and joined by commas.
std::string encodeUndoLog(FlattenMode mode, const std::filesystem::path& root, const std::filesystem::path& dest,
                          std::string_view entries, const std::vector<FolderRecord>& folders,
                          const TrashedSource& source = {}, const RunFacts& facts = {});
/// The finished log's text before its entries; with the entries and encodeUndoLogTail after it,
/// the whole log, for writing a large log without joining it in memory.
std::string encodeUndoLogHead(FlattenMode mode, const std::filesystem::path& root, const std::filesystem::path& dest);
/// The finished log's text after its entries.
std::string encodeUndoLogTail(const std::filesystem::path& root, const std::filesystem::path& dest,
                              const std::vector<FolderRecord>& folders, const TrashedSource& source = {},
                              const RunFacts& facts = {});

/// The journal's first line for a run (with its line break).
std::string encodeJournalHead(FlattenMode mode, const std::filesystem::path& root, const std::filesystem::path& dest,
                              bool byCategory = false);
/// The journal line of a file about to be handled, with the temporary file its copy will write to
/// when `part` is given.
std::string encodeJournalEntry(const std::filesystem::path& src, const std::filesystem::path& dest,
                               const std::filesystem::path& part = {});
/// The same for a whole entry (its temporary file included).
std::string encodeJournalEntry(const RecordEntry& entry);
/// encodeJournalEntry of path texts, appended to `out`; true when the line holds "src" and
/// "dest" alone (no "…Raw" member, no "part"), the first two members of the file's log entry in
/// the same form, so that the entry can be made from it (appendLogEntryAfter).
bool appendJournalEntry(std::string& out, PathView src, PathView dest, PathView part = {});
/// appendLogEntry of a file placed over nothing, from its journal line `journalLine` (one for
/// which appendJournalEntry gave true) and its facts written by appendFacts.
void appendLogEntryAfter(std::string& out, std::string_view journalLine, FlattenMode mode, std::string_view factsText);
/// The journal line written before the file a run's file replaces goes to the trash: which file.
std::string encodeJournalReplacing(const std::optional<fileops::Identity>& identity);
/// The journal line of a file about to go to the trash as it holds the same bytes as the file at
/// `identicalTo`; `identity` says which file it is, so a run killed on the way leaves it to be found.
std::string encodeJournalIdentical(const std::filesystem::path& src, const std::filesystem::path& identicalTo,
                                   const std::optional<fileops::Identity>& identity);
/// The journal line closing that entry: the file is in the trash at `trashed`.
std::string encodeJournalIdenticalTrashed(const std::filesystem::path& trashed,
                                          const std::optional<fileops::Identity>& identity);
/// The journal line recording where the file a run's file replaces went in the trash.
std::string encodeJournalReplaced(const std::filesystem::path& trashed,
                                  const std::optional<fileops::Identity>& identity);
/// The journal line naming the temporary file a copy of the last entry writes to.
std::string encodeJournalPart(const std::filesystem::path& temporary);
/// The journal line closing the last entry: it moved (with the copy's size and time), or not.
std::string encodeJournalOutcome(bool done, const PlacedFacts& facts);
/// encodeJournalOutcome, appended to `out`.
void appendJournalOutcome(std::string& out, bool done, const PlacedFacts& facts);
/// appendJournalOutcome of a file placed over nothing, its facts written by appendFacts.
void appendJournalDone(std::string& out, std::string_view factsText);
/// The journal line recording where the source folder went in the trash.
std::string encodeJournalSourceTrashed(const TrashedSource& source);
/// The journal line telling how many files the run sets out to handle.
std::string encodeJournalTotal(std::int64_t total);
/// The line added to a dead run's journal once the user chose to keep what it did.
std::string encodeJournalKept();
/// The journal's last line once its run has finished and its log is complete on disk.
std::string encodeJournalFinished();
/// The journal line of a source folder.
std::string encodeJournalFolder(const FolderRecord& folder);

/// The "run" member of a log's last bytes (at least the whole member), or nothing when they hold
/// none (a log of an older version).
std::optional<RunFacts> findRunFacts(std::string_view logEnd);

/// The run's number (when it began, in milliseconds since the epoch) of a log or journal name,
/// "undo_" + number + ".json" or ".journal"; nothing for any other name.
std::optional<long long> runNumberOf(const std::filesystem::path& path);

/// True when `path` names a journal rather than a finished log.
bool isJournal(const std::filesystem::path& path);

/// Parses a finished log or a journal. Throws FlattenError naming `path` when the text is not one
/// (a journal cut short by a crash is read up to its last whole line).
UndoRecord parseUndoRecord(const std::string& text, const std::filesystem::path& path);

/// One entry of a finished log from its JSON object's text. Throws FlattenError naming `path` when
/// it is not a well-formed entry.
RecordEntry parseLogEntry(std::string_view text, const std::filesystem::path& path);
/// The object of the log's "folders" at the start of `text` read without a parser, when it has
/// the shape the log writes (the bytes it takes in `length`): the folder it records, or nothing
/// when it records none (as the full parser leaves such an object out). Nothing at all when the
/// object has another shape: the full parser reads it then.
std::optional<std::optional<FolderRecord>> readFlatFolder(std::string_view text, std::size_t& length);
/// parseLogEntry with only "src" and "dest" read, the rest of the entry left empty: for an entry
/// of a log already checked (checkLogEntry) whose line alone is still wanted.
RecordEntry parseLogEntryPlaces(std::string_view text, const std::filesystem::path& path);
/// The "src" and "dest" of such an entry as views of `text`, where the log holds them as the
/// native paths themselves (POSIX, plain strings, no raw member); false, with neither set, where
/// parseLogEntryPlaces must read them.
bool parseLogEntryPlaceTexts(std::string_view text, PathView& src, PathView& dest);

/// Throws exactly as parseLogEntry would for the same text, without making the entry: a log is
/// checked whole before undo reads its entries one by one.
void checkLogEntry(std::string_view text, const std::filesystem::path& path);

/// The path stored under `key` of a log object: the raw bytes when a "<key>Raw" member holds
/// bytes whose readable form is the text member, else the text; nothing when the member is
/// missing or not text.
std::optional<std::filesystem::path> decodeLogPath(const nlohmann::json& object, const std::string& key);

} // namespace quillmere::detail
