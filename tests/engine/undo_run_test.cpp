// Undo runs: applying a log backwards after real flatten runs, odd logs, and logs that must be refused.

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace quillmere;
using namespace qmtest;
using Files = std::map<std::string, std::string>;

// Builds undo logs as plain text, so a test can hand over a broken log as easily as a good one.
// entry gives one element of the list, log wraps the elements in the top-level object, and
// writeLog puts the text into the log folder for runUndo.
class UndoRun : public EngineTest {
protected:
    /// Writes a hand-made log and returns its path.
    fs::path writeLog(const std::string& text, const std::string& name = "undo_1.json")
    {
        // The default name is the same on each call. The table tests below count on that: a
        // refused log stays on disk, and the next case replaces it.
        fs::path p = logDir() / name;
        writeFile(p, text);
        return p;
    }
    static std::string entry(const fs::path& src, const fs::path& dest, const std::string& mode = "move")
    {
        // The ordered type keeps the members in the order they are added, so the text reads src,
        // dest, mode.
        nlohmann::ordered_json e;
        e["src"] = utf8FromPath(src);
        e["dest"] = utf8FromPath(dest);
        e["mode"] = mode;
        return e.dump();
    }
    // The elements are JSON text already and are joined without a check, so a test can slip in one
    // that is no entry at all, such as 42.
    std::string log(const std::string& mode, const std::vector<std::string>& entries) const
    {
        std::string out =
            "{\"mode\":\"" + mode + "\",\"root\":" + jsonPath(root) + ",\"dest\":" + jsonPath(root) + ",\"entries\":[";
        for (size_t i = 0; i < entries.size(); ++i) {
            // The comma goes before an element, except before the first, so an empty list gives
            // "[]" and the log stays valid JSON.
            out += (i ? "," : "") + entries[i];
        }
        // The last character is the brace that closes the object. The malformed cases cut exactly
        // this one off with substr.
        return out + "]}";
    }
};

TEST_F(UndoRun, UndoOfAMoveInPlacePutsEveryFileBackAndDeletesTheLog)
{
    write("top.txt", "T");
    write("a.jpg", "top a");
    write("sub/a.jpg", "sub a");
    write("sub/deep/b.pdf", "B");
    write("other/c.mp3", "C");
    fs::create_directories(root / "empty-before");
    Files filesBefore = snapshot(root, false);

    RunOutcome run = runFlatten(options());
    // An ASSERT, as the optional is dereferenced just below; a run without a log must end the test
    // here.
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    ASSERT_FALSE(fs::exists(root / "sub"));
    // Read now, because an undo without errors deletes the log, and the expected lines further
    // down are built from these entries.
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    // Five files were written, but top.txt and a.jpg already lie in the root. Only sub/a.jpg,
    // sub/deep/b.pdf and other/c.mp3 move, which makes three entries.
    ASSERT_EQ(entries.size(), 3u);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(snapshot(root, false), filesBefore);
    EXPECT_TRUE(fs::is_directory(root / "empty-before")) << "a folder the sweep removed comes back, empty or not";
    EXPECT_EQ(undo.result.restored(), 3);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_FALSE(fs::exists(*run.result.undoLogPath()));
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());

    // Last entry first, each from the entry's "dest" back to its "src".
    std::vector<Line> expectedLines;
    // One call with 0 of 3 and no name comes before the first entry, then one call per entry, so
    // four are expected.
    std::vector<FlattenProgress> expectedProgress = {FlattenProgress(0, 3, "")};
    for (size_t i = 0; i < 3; ++i) {
        // For i = 0 this takes entries[2], for i = 2 entries[0]. The order is read from the log
        // because the test does not fix the order in which the run places files.
        const std::string dest = entries[2 - i]["dest"];
        const std::string src = entries[2 - i]["src"];
        expectedLines.push_back({LogKind::restored, dest, src});
        // Progress names the file alone, while the expected log line holds both paths as the log
        // has them.
        expectedProgress.emplace_back(static_cast<std::int64_t>(i + 1), 3, fs::path(dest).filename().string());
    }
    EXPECT_TRUE(linesAre(undo.result.logs(), expectedLines));
    for (const LogLine line : undo.result.logs()) {
        EXPECT_EQ(line.type(), LogType::success);
    }
    EXPECT_EQ(undo.progress, expectedProgress);
    // The top a.jpg kept its name, so sub/a.jpg was placed as "a (1).jpg". This line shows that it
    // went back under its old name and not under the numbered one.
    EXPECT_TRUE(
        oneLine(undo.result.logs(), {LogKind::restored, "a (1).jpg", asLogged(root, "sub/a.jpg")}, LogType::success));
}

// The source folder comes back from the trash as it was, with the folders and files the run left
// in it, and the files go back into it; where it is no longer in the trash, the folders the files
// need are made again.
#ifndef _WIN32
// The folders the sweep removed come back with exactly the modes they had, whatever the umask of
// the undo: one it narrows, and bits mkdir does not set from its mode alone (setgid, sticky).
TEST_F(UndoRun, RemovedFoldersComeBackWithTheirExactModesWhateverTheUmask)
{
    const std::pair<const char*, fs::perms> folders[] = {
        {"open", fs::perms(0755)},    {"group", fs::perms(0750)},   {"private", fs::perms(0700)},
        {"shared", fs::perms(02775)}, {"sticky", fs::perms(01777)},
    };
    // 022 is a common mask. 077 would turn 0750 into 0700 if a folder got its mode from mkdir
    // alone, and 0 removes nothing, so a mode that came out too wide would show.
    for (const mode_t umaskDuringUndo : {mode_t(022), mode_t(077), mode_t(0)}) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "%03o", static_cast<unsigned>(umaskDuringUndo));
        SCOPED_TRACE(std::string("umask ") + shown);
        for (const auto& [name, mode] : folders) {
            write(std::string(name) + "/deep/f.txt", name);
            // Set in a step of its own after the folder is made: the umask narrows what mkdir sets
            // but has no effect on chmod, so the folder starts with exactly this mode.
            fs::permissions(root / name, mode);
        }
        RunOutcome run = runFlatten(options());
        ASSERT_EQ(run.result.processed(), 5) << ::testing::PrintToString(run.messages());
        // The umask belongs to the whole process. It is changed for the undo alone and put back
        // before the checks, so that the next round's folders and run are made under the usual
        // one.
        const mode_t before = ::umask(umaskDuringUndo);
        UndoOutcome undo = runUndo(*run.result.undoLogPath());
        ::umask(before);
        EXPECT_EQ(undo.result.errors(), 0) << ::testing::PrintToString(undo.messages());
        for (const auto& [name, mode] : folders) {
            // The comparison covers the setgid and sticky bits too: shared has to read 02775, and
            // 0775 would fail.
            EXPECT_EQ(fs::symlink_status(root / name).permissions(), mode) << name;
            // The test gives deep no mode itself. It counts on 0755, which is what a umask of 022
            // leaves of 0777 when the folder is made.
            EXPECT_EQ(fs::symlink_status(root / name / "deep").permissions(), fs::perms(0755)) << name;
        }
        // Frees the names, so that the next umask meets newly made folders and the run again has
        // five files to place.
        for (const auto& [name, mode] : folders) {
            fs::remove_all(root / name);
        }
    }
}
#endif

TEST_F(UndoRun, UndoAfterTheSourceFolderWasDeletedBringsItBackFromTheTrash)
{
    for (const bool trashEmptied : {false, true}) {
        SCOPED_TRACE(trashEmptied ? "trash emptied" : "source in the trash");
        // The first round's undo brought the source back, so the second has to begin by clearing
        // it.
        fs::remove_all(root);
        write("top.txt", "T");
        write("sub/deep/a.jpg", "A");
        // This file is not among the selected paths, so the log has no entry for it. Only the
        // trash can bring it back, which is what tells the two rounds apart.
        write("unticked.txt", "U");
        fs::create_directories(root / "never-held-files");
        fs::path dest = work() / "out";
        FlattenOptions o = options(dest);
        o.selectedPaths = {root / "top.txt", root / "sub" / "deep" / "a.jpg"};
        o.deleteSource = true;
        RunOutcome run = runFlatten(o);
        // The whole folder goes to the trash, with the file and the empty folder that the run did
        // not place anywhere.
        ASSERT_FALSE(fs::exists(root));
        ASSERT_TRUE(run.result.undoLogPath().has_value());
        if (trashEmptied) {
            emptyTrashOf(root);
        }

        UndoOutcome undo = runUndo(*run.result.undoLogPath());

        EXPECT_EQ(undo.result.restored(), 2);
        EXPECT_EQ(undo.result.errors(), 0);
        // An emptied trash is a warning and not an error, since both placed files still go back.
        // Only the root, sub and sub/deep are made again; unticked.txt and never-held-files have
        // nothing left to come from.
        if (trashEmptied) {
            EXPECT_TRUE(
                oneLine(undo.result.logs(), {LogKind::sourceGoneFromTrash, {}, asLogged(root)}, LogType::warning));
            EXPECT_EQ(snapshot(root),
                      (Files{{"top.txt", "T"}, {"sub/", ""}, {"sub/deep/", ""}, {"sub/deep/a.jpg", "A"}}));
        } else {
            EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::sourceRestored, {}, asLogged(root)}, LogType::success));
            EXPECT_EQ(snapshot(root), (Files{{"top.txt", "T"},
                                             {"unticked.txt", "U"},
                                             {"never-held-files/", ""},
                                             {"sub/", ""},
                                             {"sub/deep/", ""},
                                             {"sub/deep/a.jpg", "A"}}));
#ifndef _WIN32
            // The freedesktop trash keeps an item in "files" and its description in "info". Both
            // have to be empty, or the trash would go on listing a folder that is back in its
            // place.
            EXPECT_TRUE(fs::is_empty(trashDir() / "files"));
            EXPECT_TRUE(fs::is_empty(trashDir() / "info"));
#endif
        }
        EXPECT_TRUE(fs::is_directory(dest)) << "the destination made by the run stays";
        EXPECT_TRUE(fs::is_empty(dest));
        EXPECT_TRUE(logFiles().empty());
    }
}

// A run that placed nothing (every file skipped) but sent its source to the trash can be undone.
TEST_F(UndoRun, RunThatOnlyTrashedItsSourceWritesALogAndUndoBringsItBack)
{
    write("a.txt", "new");
    fs::path dest = work() / "out";
    writeFile(dest / "a.txt", "already there");
    FlattenOptions o = options(dest);
    o.conflictStrategy = ConflictStrategy::skip;
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);
    // Nothing was placed and one file was skipped, so there is no file to move back. The log is
    // there for the trashed source alone.
    expectCounts(run.result, 0, 1, 0);
    ASSERT_FALSE(fs::exists(root));
    ASSERT_TRUE(run.result.undoLogPath().has_value());

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(snapshot(root), (Files{{"a.txt", "new"}}));
    // This file was in the destination before the run, so undo must leave it as it is.
    EXPECT_EQ(readFile(dest / "a.txt"), "already there");
}

TEST_F(UndoRun, UndoOfACategoryRunLeavesTheEmptyCategoryFoldersBehind)
{
    write("sub/a.jpg", "A");
    write("sub/b.pdf", "B");
    FlattenOptions o = options();
    o.organizeByCategory = true;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath().has_value());

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 2);
    // The snapshot shows a folder as a name with a slash and no content. Images and Documents were
    // made by the run and stay, while sub, which the run removed, is there again.
    EXPECT_EQ(snapshot(root),
              (Files{{"Images/", ""}, {"Documents/", ""}, {"sub/", ""}, {"sub/a.jpg", "A"}, {"sub/b.pdf", "B"}}));
}

TEST_F(UndoRun, MovedFileThatVanishedIsAnErrorAndStaysInTheLogWhileItsFolderComesBack)
{
    write("sub/deep/a.jpg", "A");
    write("sub/b.txt", "B");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // Taken away between run and undo, so the entry in the log points at nothing.
    fs::remove(root / "a.jpg");

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(undo.result.errors(), 1);
    // sub/deep is back although its only file could not be: the folders are made again whether or
    // not their files return.
    EXPECT_EQ(snapshot(root), (Files{{"sub/", ""}, {"sub/b.txt", "B"}, {"sub/deep/", ""}}));
    EXPECT_EQ(undo.result.logs().size(), 2u) << ::testing::PrintToString(undo.messages());
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "b.txt", "b.txt"}, LogType::success));
    EXPECT_TRUE(oneLine(undo.result.logs(),
                        {LogKind::undoFailed, "a.jpg", "a.jpg", "the file is no longer at " + asLogged(root, "a.jpg")},
                        LogType::error));
    // The log is written anew with what failed. The entry of b.txt is gone from it, so another
    // undo would not look for that file at the root.
    nlohmann::json kept = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["dest"], asLogged(root, "a.jpg"));
}

TEST_F(UndoRun, UndoOfACopyRunDeletesTheCopiesOnly)
{
    write("sub/a.jpg", "A");
    write("b.txt", "B");
    fs::path dest = work() / "out";
    FlattenOptions o = options(dest);
    o.mode = FlattenMode::copy;
    o.organizeByCategory = true;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // Taken after the run, so that the comparison below judges the undo alone.
    Files sourceBefore = snapshot(root);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 2);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(snapshot(root), sourceBefore);
    EXPECT_EQ(snapshot(dest), (Files{{"Images/", ""}, {"Documents/", ""}}));
    // For a copy run "restored" means that the copy was deleted. Two such lines and no others:
    // there was no trashed source to report.
    EXPECT_EQ(undo.kinds(), (std::vector<LogKind>{LogKind::restored, LogKind::restored}));
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "a.jpg", "a.jpg"}, LogType::success));
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "b.txt", "b.txt"}, LogType::success));
}

TEST_F(UndoRun, CopyWhoseOriginalIsGoneIsMovedBackSoTheFileSurvives)
{
    write("sub/deep/a.jpg", "A");
    fs::path dest = work() / "out";
    FlattenOptions o = options(dest);
    o.mode = FlattenMode::copy;
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);
    ASSERT_FALSE(fs::exists(root));
    ASSERT_TRUE(run.result.undoLogPath().has_value());

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(undo.result.errors(), 0);
    // The order matters. The source comes out of the trash first, so when the entry is reached its
    // original exists again and the copy can be deleted.
    EXPECT_TRUE(linesAre(undo.result.logs(),
                         {{LogKind::sourceRestored, {}, asLogged(root)}, {LogKind::restored, "a.jpg", "a.jpg"}}));
    EXPECT_EQ(snapshot(root), (Files{{"sub/", ""}, {"sub/deep/", ""}, {"sub/deep/a.jpg", "A"}}));
    EXPECT_FALSE(fs::exists(dest / "a.jpg"));

    // With the original gone from the trash too, the copy is all there is: it goes back.
    RunOutcome again = runFlatten(o);
    ASSERT_FALSE(fs::exists(root));
    // Now the original is neither at its place nor in the trash, and deleting the copy would lose
    // the content for good.
    emptyTrashOf(root);
    UndoOutcome lastCopy = runUndo(*again.result.undoLogPath());
    // The count is again 1, though this time the file was moved back instead of deleted.
    EXPECT_EQ(lastCopy.result.restored(), 1);
    EXPECT_EQ(snapshot(root), (Files{{"sub/", ""}, {"sub/deep/", ""}, {"sub/deep/a.jpg", "A"}}));
    EXPECT_FALSE(fs::exists(dest / "a.jpg"));
}

TEST_F(UndoRun, MoveBackOntoATakenOriginalPathReplacesNothing)
{
    write("sub/a.jpg", "moved");
    write("sub/keep.txt", "K");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // The run emptied and removed sub; this makes it again with another file at the path a.jpg has
    // to go back to.
    write("sub/a.jpg", "newcomer");

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.errors(), 1);
    EXPECT_EQ(undo.result.restored(), 1);
    // The wording of the reason is left open; the kind, the names and the severity are what this
    // test holds fast.
    EXPECT_TRUE(
        oneLine(undo.result.logs(), {LogKind::undoFailed, "a.jpg", "a.jpg", ErrorCheck::any()}, LogType::error));
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "keep.txt", "keep.txt"}, LogType::success));
    EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "newcomer");
    EXPECT_EQ(readFile(root / "a.jpg"), "moved");
    EXPECT_EQ(readFile(root / "sub" / "keep.txt"), "K");

    // The failed entry alone stays in the log, the newest still; once the path is free it goes back.
    ASSERT_EQ(FlattenService::getLatestUndoLog(), run.result.undoLogPath());
    nlohmann::json kept = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["src"], asLogged(root, "sub/a.jpg"));
    fs::rename(root / "sub" / "a.jpg", work() / "newcomer.jpg");

    UndoOutcome retry = runUndo(*run.result.undoLogPath());
    // One line only: keep.txt left the log with the first undo and is not tried a second time.
    EXPECT_TRUE(linesAre(retry.result.logs(), {{LogKind::restored, "a.jpg", "a.jpg"}}));
    EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "moved");
    EXPECT_FALSE(fs::exists(root / "a.jpg"));
    EXPECT_FALSE(fs::exists(*run.result.undoLogPath()));
}

TEST_F(UndoRun, OverwrittenPathPutsTheLaterFileBackFirst)
{
    write("sub1/a.jpg", "one");
    write("sub2/a.jpg", "two");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    // The test does not assume which a.jpg is placed first. The log tells: entries[1] came later,
    // so its content is what now lies at root/a.jpg. If that reads "one", the replaced file held
    // "two".
    fs::path laterSrc = entries[1]["src"].get<std::string>();
    fs::path earlierSrc = entries[0]["src"].get<std::string>();
    std::string laterContent = readFile(root / "a.jpg");
    std::string earlierContent = laterContent == "one" ? "two" : "one";

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    // Both go back only in reverse order. The later file leaves root/a.jpg, the replaced one
    // returns there from the trash and then goes to its own source. The other way round, the later
    // content would land at the earlier source.
    EXPECT_EQ(undo.result.restored(), 2);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(readFile(laterSrc), laterContent);
    EXPECT_EQ(readFile(earlierSrc), earlierContent) << "the file the run replaced comes back from the trash";
    EXPECT_FALSE(fs::exists(root / "a.jpg"));
}

TEST_F(UndoRun, EmptyEntryListRestoresNothingAndDeletesTheLog)
{
    fs::path p = writeLog(log("move", {}));
    UndoOutcome undo = runUndo(p);
    EXPECT_EQ(undo.result.restored(), 0);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_TRUE(undo.result.logs().empty());
    // The opening call is made even with nothing to do, as 0 of 0.
    EXPECT_EQ(undo.progress, std::vector<FlattenProgress>{FlattenProgress(0, 0, "")});
    EXPECT_FALSE(fs::exists(p));
}

TEST_F(UndoRun, OnlyTheTopLevelModeDecidesAndExtraMembersAreIgnored)
{
    // Both files hold the same content, because an entry without size and time has its copy
    // deleted only while it matches the original.
    write("orig.txt", "O");
    write("copy/orig.txt", "O");
    // Entry says "move", top level says "copy": the copy is deleted, the original stays.
    std::string text = "{\"mode\":\"copy\",\"root\":" + jsonPath(root) + ",\"dest\":" + jsonPath(root) +
                       ",\"extra\":[1,2],\"entries\":[{\"dest\":" + jsonPath(root / "copy" / "orig.txt") +
                       ",\"src\":" + jsonPath(root / "orig.txt") + ",\"mode\":\"move\",\"note\":true}]}";
    fs::path p = writeLog(text);
    UndoOutcome undo = runUndo(p);
    EXPECT_EQ(undo.result.restored(), 1);
    // Had the entry's own "move" counted, orig.txt would have stood in the way and both files
    // would have stayed.
    EXPECT_EQ(snapshot(root), (Files{{"orig.txt", "O"}, {"copy/", ""}}));
}

TEST_F(UndoRun, MalformedOrUnreadableLogsFailAsAWholeAndTouchNothing)
{
    write("sub/a.jpg", "A");
    write("a.jpg", "moved");
    // A valid entry whose target exists and whose original path is free. If one of the broken logs
    // were applied after all, a.jpg would move and the snapshot would differ.
    const std::string good = entry(root / "sub" / "b.jpg", root / "a.jpg");
    const std::string full = log("move", {good});
    struct Case {
        const char* label;
        // A std::string and not a C string, because the last case holds NUL bytes: 15 characters
        // and three NULs, given with the length 18.
        std::string text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"not json", "this is not json"},
        {"truncated", full.substr(0, full.size() / 2)},
        {"truncated by one byte", full.substr(0, full.size() - 1)},
        {"array at top level", "[" + good + "]"},
        {"string at top level", "\"undo\""},
        {"mode missing", "{\"entries\":[" + good + "]}"},
        {"mode not text", "{\"mode\":1,\"entries\":[" + good + "]}"},
        {"entries missing", "{\"mode\":\"move\"}"},
        {"entries not a list", "{\"mode\":\"move\",\"entries\":{\"0\":" + good + "}}"},
        {"entries twice", full.substr(0, full.size() - 1) + ",\"entries\":[" + good + "]}"},
        {"unknown mode", log("teleport", {good})},
        {"invalid utf-8 in text", "{\"mode\":\"mo\xFF"
                                  "ve\",\"entries\":[]}"},
        {"nul bytes", std::string("{\"mode\":\"move\",\0\0\0", 18)},
    };
    Files before = snapshot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path p = writeLog(c.text);
        std::vector<FlattenProgress> progress;
        // Calls the service directly, since the progress has to outlive the exception; an outcome
        // returned by runUndo would be lost with the throw.
        EXPECT_THROW(FlattenService::undo({p}, [&](const FlattenProgress& pr) { progress.push_back(pr); }),
                     FlattenError);
        EXPECT_TRUE(fs::exists(p)) << "the log stays";
        EXPECT_EQ(readFile(p), c.text);
        EXPECT_TRUE(progress.empty());
        EXPECT_EQ(snapshot(root), before);
    }
    EXPECT_THROW(runUndo(logDir() / "no-such-log.json"), FlattenError);
    // A folder with a log's name exists but cannot be read as a file, and has to end in the same
    // kind of error as a path that does not exist.
    fs::create_directories(logDir() / "folder.json");
    EXPECT_THROW(runUndo(logDir() / "folder.json"), FlattenError);
}

TEST_F(UndoRun, BadEntryRefusesTheWholeLogBeforeAnythingIsTouched)
{
    write("first.txt", "1"); // entry 0: handled last, never reached
    write("third.txt", "3"); // entry 2: handled first
    const struct {
        const char* label;
        std::string bad;
    } cases[] = {
        {"not an object", "42"},
        {"src not text", "{\"src\":7,\"dest\":" + jsonPath(root / "x") + ",\"mode\":\"move\"}"},
        {"dest missing", "{\"src\":" + jsonPath(root / "x") + ",\"mode\":\"move\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The bad entry stands in the middle. Undo goes backwards, so if entries were checked only
        // when reached, third.txt would have moved before the bad one was found.
        fs::path p = writeLog(log("move", {entry(root / "s1" / "first.txt", root / "first.txt"), c.bad,
                                           entry(root / "s3" / "third.txt", root / "third.txt")}));
        EXPECT_THROW(runUndo(p), FlattenError);
        EXPECT_TRUE(fs::exists(p));
        EXPECT_EQ(readFile(root / "third.txt"), "3") << "not even the entries before the bad one are undone";
        EXPECT_EQ(readFile(root / "first.txt"), "1");
        EXPECT_FALSE(fs::exists(root / "s1"));
        EXPECT_FALSE(fs::exists(root / "s3"));
    }
}

TEST_F(UndoRun, LogsAreUndoneNewestFirstOneAfterAnother)
{
    write("s1/a.txt", "A");
    RunOutcome first = runFlatten(options());
    waitForNextMillisecond();
    write("s2/b.txt", "B");
    FlattenOptions o;
    o.sourcePath = root;
    // Only s2/b.txt is taken, so a.txt, which the first run left at the root, has no part in the
    // second log.
    o.selectedPaths = {root / "s2" / "b.txt"};
    RunOutcome second = runFlatten(o);
    ASSERT_TRUE(first.result.undoLogPath() && second.result.undoLogPath());
    auto now = fs::file_time_type::clock::now();
    // The times are set half a minute apart, so which log is newest does not hang on the clock's
    // resolution or on how quickly the runs follow each other.
    fs::last_write_time(*first.result.undoLogPath(), now - std::chrono::seconds(60));
    fs::last_write_time(*second.result.undoLogPath(), now - std::chrono::seconds(30));

    std::optional<fs::path> latest = FlattenService::getLatestUndoLog();
    ASSERT_EQ(latest, second.result.undoLogPath());
    EXPECT_EQ(runUndo(*latest).result.restored(), 1);
    EXPECT_EQ(readFile(root / "s2" / "b.txt"), "B");
    // The newer undo must leave the older run's file where that run put it.
    EXPECT_EQ(readFile(root / "a.txt"), "A");

    latest = FlattenService::getLatestUndoLog();
    ASSERT_EQ(latest, first.result.undoLogPath());
    EXPECT_EQ(runUndo(*latest).result.restored(), 1);
    EXPECT_EQ(snapshot(root), (Files{{"s1/", ""}, {"s1/a.txt", "A"}, {"s2/", ""}, {"s2/b.txt", "B"}}));
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
}

TEST_F(UndoRun, FailingEntryIsReportedTheRestStillRunsAndTheNextUndoTriesItAgain)
{
    write("s1/a.txt", "A");
    write("s2/b.txt", "B");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // s1 comes back as a locked folder (on Windows: a.txt is held open), so a.txt cannot go back.
    fs::create_directories(root / "s1");
    // Kept in an optional so that the test can end the lock halfway with reset, without a scope of
    // its own around the first undo.
    std::optional<Unmovable> lock(std::in_place, root / "s1", root / "a.txt");
    QM_REQUIRE_UNMOVABLE(*lock);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.errors(), 1);
    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_TRUE(
        oneLine(undo.result.logs(), {LogKind::undoFailed, "a.txt", "a.txt", ErrorCheck::any()}, LogType::error));
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "b.txt", "b.txt"}, LogType::success));
    EXPECT_EQ(readFile(root / "a.txt"), "A");
    // The entry that failed did not stop the other one.
    EXPECT_EQ(readFile(root / "s2" / "b.txt"), "B");
    EXPECT_FALSE(fs::exists(root / "s1" / "a.txt"));

    // The next undo tries the failed entry again.
    ASSERT_EQ(readJson(*run.result.undoLogPath())["entries"].size(), 1u);
    // Has to come before the retry, which would otherwise meet the same locked folder.
    lock.reset();
    UndoOutcome retry = runUndo(*run.result.undoLogPath());
    EXPECT_TRUE(linesAre(retry.result.logs(), {{LogKind::restored, "a.txt", "a.txt"}}));
    EXPECT_EQ(readFile(root / "s1" / "a.txt"), "A");
    EXPECT_FALSE(fs::exists(*run.result.undoLogPath()));
}

} // namespace
