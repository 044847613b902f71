/*
 * Turns the facts of a log line (kind, paths, error, count) into its English text and its
 * severity, and words the summaries of a run's and an undo's results. wordsOf holds the sentences
 * and lineType the severities; both switch on LogKind, so a new kind needs a place in each. Either
 * addLine joins the two and appends the line to the caller's LogLines. The overload that takes
 * path views can build a placed or restored file's line on the stack instead of through wordsOf;
 * namedFileLine supplies the words for both ways, so they cannot drift apart. No state is kept
 * between calls.
 */
#include "quillmere/log_text.h"

#include "quillmere/paths.h"

#include "text/text_case.h"

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;

namespace quillmere {

namespace {

using PathView = std::basic_string_view<fs::path::value_type>;

constexpr std::string_view folderLeftForFiles = "; its folders are made again as the files need them";

// The facts of one line as the caller holds them: a run's line about a file makes no copy of its
// paths (a run over a million files has a line for each).
struct Facts {
    LogKind kind;
    PathView source;
    PathView target;
    // A reference, like the views beside it: a Facts must not outlive the strings it was made
    // from. It is built here as a temporary that lasts for one call of wordsOf.
    const std::string& error;
    // Read only for recordFoldersLeftOut, foldersRemoved and wouldRemoveFolders.
    std::int64_t count;
};

// The whole path as text for a log line. Off Windows the bytes of the view go straight to the
// replacement of invalid UTF-8, so no fs::path is built.
std::string shown(PathView path)
{
#ifdef _WIN32
    return displayText(fs::path(path));
#else
    return detail::replaceInvalidUtf8(path);
#endif
}

std::string nameOf(PathView path)
{
    return displayNameOf(path);
}

// A line that tells a placed or restored file by its name: the words before the name, and
// whether it is the name of the line's source (else of its target).
struct NamedFileLine {
    std::string_view words;
    bool namesSource;
};

// wordsOf dereferences the result for placed, renamed and restored without a test, so these three
// kinds must keep returning a value. A placed file is told by its target's name: in move mode, a
// target of /out/a.txt gives "Moved: a.txt".
std::optional<NamedFileLine> namedFileLine(LogKind kind, FlattenMode mode)
{
    switch (kind) {
    case LogKind::placed:
    case LogKind::renamed:
        return NamedFileLine{mode == FlattenMode::move ? "Moved: " : "Copied: ", false};
    case LogKind::restored:
        return NamedFileLine{"Restored: ", true};
    default:
        return std::nullopt;
    }
}

std::string quoted(PathView path)
{
    return "\"" + shown(path) + "\"";
}

// A dry run's line: what it would do with the file, from where below the source to where below
// the destination.
std::string predicted(std::string_view tag, const Facts& facts, const RunContext& run)
{
    // lexically_relative works on the text alone and never looks at the disk. With root /in and
    // dest /out, a move of /in/x/a.txt to /out/a.txt reads "[SIMULATED] Move: x/a.txt -> a.txt".
    // It yields an empty path when one side is absolute and the other relative, so both must be in
    // the same form.
    return std::string(tag) + (run.mode == FlattenMode::move ? " Move: " : " Copy: ") +
           displayText(fs::path(facts.source).lexically_relative(run.root)) + " -> " +
           displayText(fs::path(facts.target).lexically_relative(run.dest));
}

std::string folderCount(std::int64_t count)
{
    // The full stop belongs to the text, so callers add nothing after it.
    return std::to_string(count) + " empty subfolder(s).";
}

} // namespace

std::string_view destinationInsideSourceReason()
{
    // A view of a string literal, valid for as long as the program runs; the same holds for
    // anotherRunReason.
    return "Security restriction: Destination folder cannot be inside the source folder.";
}

std::string_view anotherRunReason()
{
    return "Another run is working in this folder.";
}

LogType lineType(LogKind kind)
{
    // There is no default on purpose of the switch's completeness: with switch warnings on, a
    // compiler can point at a kind that was added but not placed here. Kinds that are plain
    // information break out to the return below, which also serves a value outside the enum.
    switch (kind) {
    case LogKind::placed:
    case LogKind::renamed:
    case LogKind::restored:
    case LogKind::sourceRestored:
        return LogType::success;
    case LogKind::refused:
    case LogKind::folderUnreadable:
    case LogKind::failed:
    case LogKind::undoFailed:
        return LogType::error;
    case LogKind::dryRunBanner:
    case LogKind::cancelled:
    case LogKind::recordNotSaved:
    case LogKind::folderNotRemoved:
    case LogKind::sourceNotDeleted:
    case LogKind::sourceNotRestored:
    case LogKind::sourceGoneFromTrash:
    case LogKind::folderNotRemade:
    case LogKind::entriesNotKept:
        return LogType::warning;
    case LogKind::note:
    case LogKind::noFiles:
    case LogKind::recordFoldersLeftOut:
    case LogKind::skippedDuplicate:
    case LogKind::skippedIdentical:
    case LogKind::replaced:
    case LogKind::replacedGone:
    case LogKind::wouldPlace:
    case LogKind::wouldRename:
    case LogKind::wouldReplace:
    case LogKind::foldersRemoved:
    case LogKind::wouldRemoveFolders:
    case LogKind::sourceDeleted:
    case LogKind::sourceInTrash:
    case LogKind::wouldDeleteSource:
        break;
    }
    return LogType::info;
}

namespace {

std::string wordsOf(const Facts& facts, const RunContext& run)
{
    switch (facts.kind) {
    case LogKind::note:
    case LogKind::refused:
        // For these two kinds the caller's error text is the whole line, passed on word for word.
        return facts.error;
    case LogKind::dryRunBanner:
        return "=== DRY RUN SIMULATION MODE (No files modified) ===";
    case LogKind::noFiles:
        return "No files found in this folder.";
    case LogKind::recordFoldersLeftOut:
        return "Left out " + std::to_string(facts.count) +
               " folder(s) of undo logs or trash: they are never part of a run.";
    case LogKind::folderUnreadable:
        return "Could not read folder " + quoted(facts.source) + ": " + facts.error;
    case LogKind::cancelled:
        return "Cancelled by user.";
    case LogKind::recordNotSaved:
        return "Warning: could not save undo log: " + facts.error;
    case LogKind::placed:
    case LogKind::renamed:
    case LogKind::restored: {
        const NamedFileLine line = *namedFileLine(facts.kind, run.mode);
        return std::string(line.words) + nameOf(line.namesSource ? facts.source : facts.target);
    }
    case LogKind::skippedDuplicate:
        return "Skipped duplicate: " + nameOf(facts.source);
    case LogKind::skippedIdentical:
        return "Skipped identical: " + nameOf(facts.source);
    case LogKind::replaced:
        return "Replaced: " + nameOf(facts.source) + " (the file that was there is in the trash)";
    case LogKind::replacedGone:
        return "Replaced: " + nameOf(facts.source) + " (the file that was there is gone)";
    case LogKind::failed:
        return "Skipped (error): " + nameOf(facts.source) + " (" + facts.error + ")";
    case LogKind::wouldPlace:
        return predicted("[SIMULATED]", facts, run);
    case LogKind::wouldRename:
        return predicted("[RENAME]", facts, run);
    case LogKind::wouldReplace:
        return predicted("[OVERWRITE]", facts, run);
    case LogKind::foldersRemoved:
        return "Removed " + folderCount(facts.count);
    case LogKind::wouldRemoveFolders:
        return "[SIMULATED] Would remove " + folderCount(facts.count);
    case LogKind::folderNotRemoved:
        return "Could not remove folder " + quoted(facts.source) + ": " + facts.error;
    case LogKind::sourceDeleted:
        return "Source folder deleted: " + shown(facts.source);
    case LogKind::sourceInTrash:
        return "The source folder is in the trash: it can be restored from there, or with undo.";
    case LogKind::wouldDeleteSource:
        return "[SIMULATED] Would delete source folder: " + shown(facts.source);
    case LogKind::sourceNotDeleted:
        return "Could not delete source folder: " + facts.error;
    case LogKind::undoFailed:
        // The quotes are written out because quoted() would show the full path, and this line
        // gives only the name.
        return "Undo error for \"" + nameOf(facts.source) + "\": " + facts.error;
    case LogKind::sourceRestored:
        return "Restored source folder: " + shown(facts.target);
    case LogKind::sourceNotRestored:
        // std::string has no operator+ for a string_view before C++26, so the shared ending is
        // made a string first.
        return "Warning: the source folder could not come back from the trash (" + facts.error + ")" +
               std::string(folderLeftForFiles);
    case LogKind::sourceGoneFromTrash:
        return "Warning: the source folder is no longer in the trash" + std::string(folderLeftForFiles);
    case LogKind::folderNotRemade:
        return "Warning: could not make the folder " + quoted(facts.source) + " again: " + facts.error;
    case LogKind::entriesNotKept:
        return "Warning: could not keep the entries left in the undo log " + quoted(facts.source) + ": " + facts.error;
    }
    // Reached only by a value that no case names.
    return facts.error;
}

} // namespace

std::string lineText(const LineFacts& facts, const RunContext& run)
{
    // The initialiser follows the order of the fields in Facts. native() gives a reference to the
    // path's own text, so the views stay valid while the caller's facts do.
    return wordsOf({facts.kind, facts.source.native(), facts.target.native(), facts.error, facts.count}, run);
}

void addLine(LogLines& lines, const LineFacts& facts, const RunContext& run)
{
    lines.add(lineText(facts, run), lineType(facts.kind), facts.kind, facts.source, facts.target, facts.error);
}

// Takes no count and passes 0 on, so kinds whose text tells a count belong to the overload that
// takes LineFacts.
void addLine(LogLines& lines, LogKind kind, PathView source, PathView target, const std::string& error,
             const RunContext& run)
{
#ifndef _WIN32
    // A placed or restored file's line, "Moved: name", is made where it stands: a run has one for
    // each file.
    if (const auto line = namedFileLine(kind, run.mode)) {
        const PathView named = line->namesSource ? source : target;
        // Without a '/', rfind gives npos, and npos + 1 wraps to 0: the whole text is the name.
        const std::string_view name = named.substr(named.rfind('/') + 1);
        char words[512];
        // "Restored: " takes 10 bytes, so a name of up to 502 bytes fits behind it. A longer name,
        // or one with invalid UTF-8 that needs replacement characters, goes to the general way
        // below, which gives the same words.
        if (line->words.size() + name.size() <= sizeof words && detail::isValidUtf8(name)) {
            std::copy(line->words.begin(), line->words.end(), words);
            std::copy(name.begin(), name.end(), words + line->words.size());
            // The text is a view into the local buffer, so it is good only during this call.
            lines.addAbout(std::string_view(words, line->words.size() + name.size()), lineType(kind), kind, source,
                           target, error);
            return;
        }
    }
#endif
    lines.addAbout(wordsOf({kind, source, target, error, 0}, run), lineType(kind), kind, source, target, error);
}

std::string flattenSummary(const FlattenResult& result, bool dryRun)
{
    // Files kept once because their bytes are at their target already are told only when there
    // are any, so a run without that option reads as it always has.
    const std::int64_t identical = result.details().identical;
    const std::string identicalText = identical > 0 ? ", " + std::to_string(identical) + " identical" : "";
    // A preview tells no skipped or error counts. A real run with 5 processed, 1 skipped, no
    // errors and 2 identical reads "5 file(s) processed, 1 skipped, 0 error(s), 2 identical".
    if (dryRun) {
        return "Dry Run Preview: " + std::to_string(result.processed()) + " file(s) simulated" + identicalText;
    }
    return std::to_string(result.processed()) + " file(s) processed, " + std::to_string(result.skipped()) +
           " skipped, " + std::to_string(result.errors()) + " error(s)" + identicalText;
}

std::string undoSummary(const UndoResult& result)
{
    return std::to_string(result.restored()) + " file(s) restored, " + std::to_string(result.errors()) + " error(s)";
}

} // namespace quillmere
