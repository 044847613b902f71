// Every sentence of a run's log and summary, made from the facts a run reports.

#include "quillmere/log_text.h"
#include "quillmere/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quillmere;
namespace fs = std::filesystem;

// Checks the words made from a run's facts. The first test goes through a table of facts: lineText
// must give the expected sentence for the run's mode and folders, lineType the expected type, and
// addLine must store the words together with the facts they came from. The second test checks the
// closing summaries, which are made from the counts in a result.
TEST(LogText, EveryKindSaysItsSentenceWithItsType)
{
    // The sentences are made from the facts alone, so the test creates no file or folder for these
    // paths.
    const fs::path root = fs::path("Photos");
    const fs::path dest = fs::path("Out");
    const fs::path file = root / "2019" / "a.jpg";
    // The name differs from the source's "a.jpg" so that the expected text shows which of the two
    // paths a sentence names.
    const fs::path placed = dest / "Images" / "a (1).jpg";
    // A dry run shows paths below the run's folders, with the system's separator.
    const std::string fromBelow = displayText(fs::path("2019") / "a.jpg");
    // Built with displayText like the text under test, so the expected separator is right on each
    // system.
    const std::string toBelow = displayText(fs::path("Images") / "a (1).jpg");
    // The two contexts share their folders and differ only in mode, which picks the verb: "Moved"
    // or "Copied", and "Move" or "Copy" in a dry run.
    const RunContext moving{FlattenMode::move, root, dest};
    const RunContext copying{FlattenMode::copy, root, dest};

    struct Case {
        // The rows fill this by position: kind, source, target, error text, count. A row such as
        // {foldersRemoved, {}, {}, {}, 3} needs the empty places to reach the count.
        LineFacts facts;
        // Held by reference, so the context must outlive the table; both contexts are declared
        // before it in this test.
        const RunContext& run;
        LogType type;
        std::string text;
    };
    // Which path a sentence names depends on the kind. With source "a.jpg" and target "a (1).jpg",
    // "renamed" names the target but "failed" the source. "restored" and "undoFailed" name their
    // source, which is the placed file, as an undo goes the other way. The "refused" rows carry
    // their reason in the error field. For the dry-run kinds that place a file, the kind picks the
    // tag: [SIMULATED], [RENAME] or [OVERWRITE]. "sourceInTrash" has paths that its sentence
    // leaves out, yet they must be stored.
    const std::vector<Case> cases = {
        {{LogKind::dryRunBanner}, moving, LogType::warning, "=== DRY RUN SIMULATION MODE (No files modified) ==="},
        {{LogKind::refused, dest, {}, std::string(destinationInsideSourceReason())},
         moving,
         LogType::error,
         "Security restriction: Destination folder cannot be inside the source folder."},
        {{LogKind::refused, root, {}, std::string(anotherRunReason())},
         moving,
         LogType::error,
         "Another run is working in this folder."},
        {{LogKind::noFiles}, moving, LogType::info, "No files found in this folder."},
        {{LogKind::recordFoldersLeftOut, {}, {}, {}, 2},
         moving,
         LogType::info,
         "Left out 2 folder(s) of undo logs or trash: they are never part of a run."},
        {{LogKind::folderUnreadable, root / "x", {}, "Permission denied"},
         moving,
         LogType::error,
         "Could not read folder \"" + displayText(root / "x") + "\": Permission denied"},
        {{LogKind::cancelled}, moving, LogType::warning, "Cancelled by user."},
        {{LogKind::recordNotSaved, {}, {}, "No space left on device"},
         moving,
         LogType::warning,
         "Warning: could not save undo log: No space left on device"},
        {{LogKind::placed, file, dest / "a.jpg"}, moving, LogType::success, "Moved: a.jpg"},
        {{LogKind::renamed, file, placed}, copying, LogType::success, "Copied: a (1).jpg"},
        {{LogKind::skippedDuplicate, file, dest / "a.jpg"}, moving, LogType::info, "Skipped duplicate: a.jpg"},
        {{LogKind::skippedIdentical, file, dest / "a.jpg"}, moving, LogType::info, "Skipped identical: a.jpg"},
        {{LogKind::replaced, dest / "a.jpg", "Trash/a.jpg"},
         moving,
         LogType::info,
         "Replaced: a.jpg (the file that was there is in the trash)"},
        {{LogKind::replacedGone, dest / "a.jpg"},
         moving,
         LogType::info,
         "Replaced: a.jpg (the file that was there is gone)"},
        {{LogKind::failed, file, placed, "Permission denied"},
         moving,
         LogType::error,
         "Skipped (error): a.jpg (Permission denied)"},
        {{LogKind::wouldPlace, file, placed},
         moving,
         LogType::info,
         "[SIMULATED] Move: " + fromBelow + " -> " + toBelow},
        {{LogKind::wouldRename, file, placed},
         copying,
         LogType::info,
         "[RENAME] Copy: " + fromBelow + " -> " + toBelow},
        {{LogKind::wouldReplace, file, placed},
         moving,
         LogType::info,
         "[OVERWRITE] Move: " + fromBelow + " -> " + toBelow},
        {{LogKind::foldersRemoved, {}, {}, {}, 3}, moving, LogType::info, "Removed 3 empty subfolder(s)."},
        {{LogKind::wouldRemoveFolders, {}, {}, {}, 1},
         moving,
         LogType::info,
         "[SIMULATED] Would remove 1 empty subfolder(s)."},
        {{LogKind::folderNotRemoved, root / "2019", {}, "Device busy"},
         moving,
         LogType::warning,
         "Could not remove folder \"" + displayText(root / "2019") + "\": Device busy"},
        {{LogKind::sourceDeleted, root, "Trash/Photos"},
         moving,
         LogType::info,
         "Source folder deleted: " + displayText(root)},
        {{LogKind::sourceInTrash, root, "Trash/Photos"},
         moving,
         LogType::info,
         "The source folder is in the trash: it can be restored from there, or with undo."},
        {{LogKind::wouldDeleteSource, root},
         moving,
         LogType::info,
         "[SIMULATED] Would delete source folder: " + displayText(root)},
        {{LogKind::sourceNotDeleted, root, {}, "files of this run were placed inside it"},
         moving,
         LogType::warning,
         "Could not delete source folder: files of this run were placed inside it"},
        {{LogKind::restored, placed, file}, moving, LogType::success, "Restored: a (1).jpg"},
        {{LogKind::undoFailed, placed, file, "the copy was changed after the run, so it is kept"},
         copying,
         LogType::error,
         "Undo error for \"a (1).jpg\": the copy was changed after the run, so it is kept"},
        {{LogKind::sourceRestored, "Trash/Photos", root},
         moving,
         LogType::success,
         "Restored source folder: " + displayText(root)},
        {{LogKind::sourceNotRestored, "Trash/Photos", root, "Permission denied"},
         moving,
         LogType::warning,
         "Warning: the source folder could not come back from the trash (Permission denied); its folders are made "
         "again as the files need them"},
        {{LogKind::sourceGoneFromTrash, "Trash/Photos", root},
         moving,
         LogType::warning,
         "Warning: the source folder is no longer in the trash; its folders are made again as the files need them"},
        {{LogKind::folderNotRemade, root / "2019", {}, "Read-only file system"},
         moving,
         LogType::warning,
         "Warning: could not make the folder \"" + displayText(root / "2019") + "\" again: Read-only file system"},
        {{LogKind::entriesNotKept, "undo_1.json", {}, "Disk full"},
         moving,
         LogType::warning,
         "Warning: could not keep the entries left in the undo log \"undo_1.json\": Disk full"},
    };
    for (const Case& c : cases) {
        // Puts the kind's name into a failure message, since the checks below are the same lines
        // for every row. The two "refused" rows share a name and are told apart by their text.
        SCOPED_TRACE(std::string(logKindName(c.facts.kind)));
        EXPECT_EQ(lineText(c.facts, c.run), c.text);
        // The type is found from the kind alone: neither the run's mode nor the paths can change
        // it.
        EXPECT_EQ(lineType(c.facts.kind), c.type);

        // A line added from facts keeps them beside its words.
        LogLines lines;
        // The store is new for each row, so the line just added is at index 0, and no folders were
        // set on it beforehand.
        addLine(lines, c.facts, c.run);
        EXPECT_EQ(lines[0].message(), c.text);
        EXPECT_EQ(lines[0].type(), c.type);
        EXPECT_EQ(lines[0].kind(), c.facts.kind);
        // The error can be read on its own, not only as part of the sentence; it is empty for rows
        // that give none.
        EXPECT_EQ(lines.errorOf(0), c.facts.error);
        // A line with neither path, such as "cancelled" or one that gives only a count, must
        // return no paths at all rather than a pair of empty ones.
        if (c.facts.source.empty() && c.facts.target.empty()) {
            EXPECT_FALSE(lines.pathsOf(0));
        } else {
            // One path is enough for a pair: "folderUnreadable" gives its folder as the source and
            // an empty target, and both must come back as they were given.
            EXPECT_EQ(lines.pathsOf(0), (LinePaths{c.facts.source, c.facts.target}));
        }
    }
}

TEST(LogText, SummariesOfAFlattenAndAnUndo)
{
    // The counts stand in the order processed, skipped, errors; then come an undo log path, absent
    // here, and an empty log.
    const FlattenResult result(3, 1, 0, std::nullopt, {});
    EXPECT_EQ(flattenSummary(result, false), "3 file(s) processed, 1 skipped, 0 error(s)");
    // The dry-run summary tells only the simulated files: the one skipped file in this result does
    // not appear.
    EXPECT_EQ(flattenSummary(result, true), "Dry Run Preview: 3 file(s) simulated");
    EXPECT_EQ(undoSummary(UndoResult(7, 2, {})), "7 file(s) restored, 2 error(s)");

    // Files kept once as identical are told only where there are any.
    RunDetails details;
    // Only this count is set. The result above was made without details, and its summaries end
    // without an "identical" part.
    details.identical = 2;
    const FlattenResult withIdentical(3, 1, 0, std::nullopt, {}, details);
    EXPECT_EQ(flattenSummary(withIdentical, false), "3 file(s) processed, 1 skipped, 0 error(s), 2 identical");
    // Unlike the skipped count, the identical count is told in a dry run as well.
    EXPECT_EQ(flattenSummary(withIdentical, true), "Dry Run Preview: 3 file(s) simulated, 2 identical");
}
