// The undo log a run writes (folder, name, exact content) and the lookup of the newest log.

#include "engine_test_support.h"

#include "record/undo_log.h"
#include "record/undo_log_reader.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace quillmere;
using namespace qmtest;

class UndoLogFile : public EngineTest {};

TEST_F(UndoLogFile, MoveRunWritesCompactJsonWithMembersInFixedOrder)
{
    write("sub/a.jpg", "A");
    long long before = nowMillis();
    RunOutcome run = runFlatten(options());
    long long after = nowMillis();

    ASSERT_TRUE(run.result.undoLogPath().has_value());
    const fs::path& log = *run.result.undoLogPath();
    EXPECT_EQ(log.parent_path(), logDir());

    std::smatch match;
    std::string name = log.filename().string();
    ASSERT_TRUE(std::regex_match(name, match, std::regex("undo_([0-9]+)\\.json"))) << name;
    long long stamp = std::stoll(match[1].str());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);

    const std::string r = nlohmann::json(asLoggedFolder(root)).dump();
    const std::string expected = "{\"mode\":\"move\",\"root\":" + r + ",\"dest\":" + r +
                                 ",\"entries\":[{\"src\":" + nlohmann::json(asLogged(root, "sub/a.jpg")).dump() +
                                 ",\"dest\":" + nlohmann::json(asLogged(root, "a.jpg")).dump() + ",\"mode\":\"move\"";
    std::string text = readFile(log);
    // The specified members come first, byte for byte; which file the entry placed comes after
    // them, and the folders a move may empty after the entries.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.substr(expected.size(), 7), ",\"dev\":");
    const auto entriesEnd = text.find("}]", expected.size());
    ASSERT_NE(entriesEnd, std::string::npos);
    EXPECT_EQ(text.substr(entriesEnd + 2, 12), ",\"folders\":[");
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);

    // Written through a temporary file and renamed: nothing else is left in the folder.
    EXPECT_EQ(logFiles(), std::vector<fs::path>{log});
}

TEST_F(UndoLogFile, CopyRunIntoAnotherFolderRecordsEveryFileInHandlingOrder)
{
    write("one.jpg", "1");
    write("sub/two.pdf", "2");
    write("sub/deeper/three", "3");
    fs::path dest = work() / "out";

    FlattenOptions o = options(fs::path(dest.string() + "/./"));
    o.mode = FlattenMode::copy;
    o.organizeByCategory = true;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath().has_value());

    nlohmann::ordered_json log = nlohmann::ordered_json::parse(readFile(*run.result.undoLogPath()));
    std::vector<std::string> keys;
    for (auto& [key, value] : log.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "root", "dest", "entries", "run"}))
        << "the specified members first, what a history shows of the run last";
    EXPECT_EQ(log["mode"], "copy");
    EXPECT_EQ(log["root"], asLoggedFolder(root));
    EXPECT_EQ(log["dest"], asLoggedFolder(dest));

    const std::map<std::string, std::pair<std::string, std::string>> where = {
        {"one.jpg", {"one.jpg", "Images/one.jpg"}},
        {"two.pdf", {"sub/two.pdf", "Documents/two.pdf"}},
        {"three", {"sub/deeper/three", "Others/three"}},
    };
    std::vector<std::string> handled = run.handled();
    ASSERT_EQ(log["entries"].size(), 3u);
    ASSERT_EQ(handled.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(handled[i]);
        const auto& entry = log["entries"][i];
        std::vector<std::string> entryKeys;
        for (auto& [key, value] : entry.items()) {
            entryKeys.push_back(key);
        }
        // The birth time only where the file system keeps one.
        std::erase(entryKeys, "btime");
        EXPECT_EQ(entryKeys, (std::vector<std::string>{"src", "dest", "mode", "size", "mtime", "dev", "ino", "ctime"}))
            << "the specified members first, the copy's stamp and identity after them";
        EXPECT_EQ(entry["src"], asLogged(root, where.at(handled[i]).first));
        EXPECT_EQ(entry["dest"], asLogged(dest, where.at(handled[i]).second));
        EXPECT_EQ(entry["mode"], "copy");
    }
}

TEST_F(UndoLogFile, NamesThatNeedEscapingSurviveTheRoundTrip)
{
#ifdef _WIN32
    const std::string name = "we'ird name \xC3\x84.txt"; // Windows refuses '"', '\\' and controls in names
#else
    const std::string name = "we\"ird\\name\ttab.txt";
#endif
    write(pathFromUtf8("sub/" + name), "W");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json log = readJson(*run.result.undoLogPath());
    EXPECT_EQ(log["entries"][0]["dest"], asLogged(root, name));
    ASSERT_FALSE(run.result.logs().empty());
    EXPECT_EQ(run.kinds().front(), LogKind::placed);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, name, name}, LogType::success));

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(readFile(root / "sub" / pathFromUtf8(name)), "W");
}

TEST_F(UndoLogFile, LogFolderIsCreatedForTheOwnerOnly)
{
    write("sub/a.jpg", "A");
    ASSERT_FALSE(fs::exists(logDir()));
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: a folder there is private through the access list it inherits, not mode bits";
#else
    struct stat st {};
    ASSERT_EQ(::stat(logDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
}

TEST_F(UndoLogFile, LogOfABigRunIsWrittenAsItGoesAndUndoesWhole)
{
    // Entries of a few hundred bytes each: well over the megabyte a run gathers before writing.
    const std::string longName(180, 'n');
    constexpr int count = 6000;
    for (int i = 0; i < count; ++i) {
        write("d" + std::to_string(i % 50) + "/" + longName + std::to_string(i) + ".txt", std::to_string(i));
    }
    const RunOutcome run = runFlatten(options());
    ASSERT_EQ(run.result.processed(), count);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    EXPECT_EQ(logFiles(), std::vector<fs::path>{*run.result.undoLogPath()}) << "nothing unfinished is left";
    const nlohmann::json log = readJson(*run.result.undoLogPath());
    EXPECT_EQ(log["entries"].size(), static_cast<std::size_t>(count));
    EXPECT_TRUE(log.contains("folders"));

    const UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), count);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_TRUE(fs::exists(root / "d7" / (longName + "7.txt")));
}

TEST_F(UndoLogFile, EachRealRunAddsItsOwnLogAndLeavesEarlierOnes)
{
    write("s1/a.txt", "A");
    RunOutcome first = runFlatten(options());
    waitForNextMillisecond();
    write("s2/b.txt", "B");
    RunOutcome second = runFlatten(options());
    ASSERT_TRUE(first.result.undoLogPath() && second.result.undoLogPath());
    EXPECT_NE(*first.result.undoLogPath(), *second.result.undoLogPath());
    EXPECT_EQ(logFiles().size(), 2u);
    EXPECT_TRUE(fs::exists(*first.result.undoLogPath()));
}

TEST_F(UndoLogFile, UnwritableLogFolderRefusesTheRunBeforeAnyFileMoves)
{
    write("sub/a.jpg", "A");
    TempTree lockedBase;
    setEnv("LOCALAPPDATA", lockedBase.path());
    Immutable lock(lockedBase.path());
    QM_REQUIRE_IMMUTABLE(lock);

    try {
        runFlatten(options());
        ADD_FAILURE() << "the run went on without an undo record";
    } catch (const FlattenError& error) {
        EXPECT_TRUE(std::string(error.what()).find("nothing was changed") != std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "A");
}

// --- the undo-log folder ---------------------------------------------------------------------

class UndoLogFolder : public EngineTest {};

// A placed file's log entry is made from its journal line where that line holds the same "src"
// and "dest": it must be the entry in full, byte for byte.
TEST(UndoLogEntryFromJournal, IsTheEntryInFullWheneverTheJournalLineAllowsIt)
{
    struct Case {
        fs::path src;
        fs::path dest;
        fs::path part;
        bool fromJournal; ///< on POSIX, where a path that is not plain ASCII may need a raw member
    };
    const Case cases[] = {
        {"/r/sub/a.jpg", "/r/a.jpg", {}, true},
        {"/r/sub/we\"ird\\name.txt", "/r/we\"ird\\name.txt", {}, false},
        {pathFromUtf8("/r/sub/\xC3\x84.txt"), pathFromUtf8("/r/\xC3\x84.txt"), {}, false},
        {"/r/sub/a.jpg", "/out/a.jpg", "/out/.quillmere-x.part", false},
#ifndef _WIN32
        {"/r/sub/\xff.txt", "/r/\xff.txt", {}, false},
#endif
    };
    detail::PlacedFacts facts;
    facts.identity = fileops::Identity{7, 42};
    facts.btime = 1799000000123456789;
    std::string factsText;
    detail::appendFacts(factsText, facts);
    for (const Case& c : cases) {
#ifdef _WIN32
        const bool fromJournal = c.part.empty(); // every name has its readable form: no raw member
#else
        const bool fromJournal = c.fromJournal;
#endif
        std::string line;
        ASSERT_EQ(detail::appendJournalEntry(line, c.src.native(), c.dest.native(), c.part.native()), fromJournal)
            << c.dest;
        EXPECT_EQ(line, detail::encodeJournalEntry(c.src, c.dest, c.part));
        std::string whole;
        detail::appendLogEntry(whole, FlattenMode::move, c.src.native(), c.dest.native(), {}, facts);
        std::string fromFacts;
        detail::appendLogEntry(fromFacts, FlattenMode::move, c.src.native(), c.dest.native(), factsText);
        EXPECT_EQ(fromFacts, whole) << c.dest;
        if (fromJournal) {
            std::string fromLine;
            detail::appendLogEntryAfter(fromLine, line, FlattenMode::move, factsText);
            EXPECT_EQ(fromLine, whole) << c.dest;
        }
    }
}

// The folders of a log are read where they lie while they have the shape the log writes, and by
// the full parser from the first that does not: either way as the parser alone reads them.
TEST_F(UndoLogFile, FoldersReadInPlaceAreTheParsersInTheirOrder)
{
    const std::string head =
        R"({"mode":"move","root":"/r","dest":"/r","entries":[{"src":"/r/a/x","dest":"/r/x","mode":"move"}])";
    const std::string a = R"({"path":"/r/a","mode":493,"mtime":5,"removed":true})";
    const std::string b = R"({"path":"/r/b","mode":448,"mtime":6,"removed":false})";
    const std::string escaped = R"({"path":"/r/c","mode":493,"mtime":7,"removed":true})";
    const std::string noPath = R"({"mode":493})";
    const std::string lists[] = {
        "[]",
        "[" + a + "," + b + "]",
        "[ " + a + " ,\n" + b + " ]",
        "[" + a + "," + escaped + "," + b + "]",
        "[" + noPath + "," + a + "]",
        "[" + escaped + "," + a + "]",
        "[" + a + ", 7]", // not a folder: left out, as the parser leaves it
    };
    const fs::path log = root / "undo_1.json";
    for (const std::string& list : lists) {
        const std::string text = head + ",\"folders\":" + list + "}";
        writeFile(log, text);
        const detail::UndoRecord parsed = detail::parseUndoRecord(text, log);
        detail::UndoRecordReader reader(log);
        ASSERT_EQ(reader.run().folders.size(), parsed.folders.size()) << list;
        for (std::size_t i = 0; i < parsed.folders.size(); ++i) {
            EXPECT_EQ(reader.run().folders[i].path, parsed.folders[i].path) << list;
            EXPECT_EQ(reader.run().folders[i].mode, parsed.folders[i].mode) << list;
            EXPECT_EQ(reader.run().folders[i].mtime, parsed.folders[i].mtime) << list;
            EXPECT_EQ(reader.run().folders[i].removed, parsed.folders[i].removed) << list;
        }
    }
    for (const std::string& broken :
         {"[" + a + "," + "]", "[" + a + a + "]", "[," + a + "]", "[" + a + ",," + b + "]"}) {
        writeFile(log, head + ",\"folders\":" + broken + "}");
        EXPECT_THROW(detail::UndoRecordReader{log}, FlattenError) << broken;
    }
}

// A log is checked whole before its entries are read one by one: the check refuses exactly what
// reading the entry would, with the same words.
TEST(UndoLogEntryPlaces, AreTheWholeEntrysPlacesWhateverItsShape)
{
    const std::string cases[] = {
        R"({"src":"/r/a/x.jpg","dest":"/r/x.jpg","mode":"move","dev":1,"ino":2,"btime":3})",
        R"({"src":"/r/a","dest":"/r/b","mode":"copy","part":"/r/.quillmere-1.part"})",
        R"({"dest":"/r/b","src":"/r/a","mode":"move"})",
        R"({"src":"/r/\"q\"","dest":"/r/b\\c","mode":"move"})",
        R"({"src":"/r/a","dest":"/r/b","mode":"move","src":"/r/later"})",
        R"({"src":"/r/a","dest":"/r/b","mode":"move","dest":"/r/later"})",
        R"({"src":"/r/?","dest":"/r/b","mode":"move","srcRaw":"2f722fff"})",
        R"({"src":"/r/a","dest":"/r/?","mode":"move","destRaw":"2f722fff"})",
        R"({"src":"/r/a","dest":"/r/b","mode":"move","replacedInTrash":"/t/\"src\":x"})",
        R"({"src":"/r/\u00e9","dest":"/r/\u00e9","mode":"move"})",
        "{\"src\":\"/r/\xc3\xa9t\xc3\xa9\",\"dest\":\"/r/b\",\"mode\":\"move\"}",
        R"({"src":"","dest":"/r/b","mode":"move"})",
    };
    for (const std::string& text : cases) {
        const detail::RecordEntry whole = detail::parseLogEntry(text, "undo_1.json");
        const detail::RecordEntry places = detail::parseLogEntryPlaces(text, "undo_1.json");
        EXPECT_EQ(places.src, whole.src) << text;
        EXPECT_EQ(places.dest, whole.dest) << text;
        // Where the places can be had as views of the text, they are the same.
        detail::PathView src;
        detail::PathView dest;
        if (detail::parseLogEntryPlaceTexts(text, src, dest)) {
            EXPECT_EQ(src, whole.src) << text;
            EXPECT_EQ(dest, whole.dest) << text;
        }
    }
}

TEST(UndoLogEntryCheck, RefusesExactlyWhatReadingWould)
{
    const std::string cases[] = {
        R"({"src":"/r/a","dest":"/r/b","mode":"move"})",
        R"({"src":"/r/a","dest":"/r/b","mode":"move","dev":1,"ino":2,"folders":[{"src":3}],"x":{"dest":4}})",
        R"({"dest":"/r/b"})",
        R"({"src":1,"dest":"/r/b"})",
        R"({"src":"/r/a","dest":null})",
        R"({"src":"/r/a","src":7,"dest":"/r/b"})",
        R"({"src":7,"src":"/r/a","dest":"/r/b"})",
        R"({"src":"/r/a","dest":{"dest":"/r/b"}})",
        R"({"src":"/r/a","dest":["/r/b"]})",
        R"(["src","dest"])",
        R"("src")",
        R"({"src":"/r/a","dest":"/r/b"} trailing)",
        R"({"src":"/r/a","dest":"/r/b","size":01})",
        "{\"src\":\"/r/\xff\",\"dest\":\"/r/b\"}",
        R"({"src":"/r/\"a\"","dest":"/r/b","size":1.5,"x":[]})",
        R"({"src":"/r/a","dest":"/r/b")",
        "",
    };
    const auto refusal = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const FlattenError& error) {
            return error.what();
        }
        return "accepted";
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(refusal([&] { detail::checkLogEntry(text, "undo_1.json"); }),
                  refusal([&] { detail::parseLogEntry(text, "undo_1.json"); }))
            << text;
    }
}

TEST_F(UndoLogFolder, ComesFromTheFirstSetVariableInOrder)
{
    TempTree local, roaming, state, home, tmp;
    setEnv(temporaryFolderVariable, tmp.path());
    const fs::path tail = fs::path("Quillmere") / "undo_logs";

    setEnv("LOCALAPPDATA", local.path());
    setEnv("APPDATA", roaming.path());
    setEnv("XDG_STATE_HOME", state.path());
    setEnv("HOME", home.path());
    EXPECT_EQ(FlattenService::undoLogDir(), local.path() / tail);

    // A value that names no folder from the root would put the logs wherever the program was
    // started: it is passed over, as if it were not set.
    setEnv("LOCALAPPDATA", "relative/folder");
    EXPECT_EQ(FlattenService::undoLogDir(), roaming.path() / tail);
#ifndef _WIN32 // Windows' C library takes an empty value for removing the variable
    ::setenv("LOCALAPPDATA", "", 1);
    EXPECT_EQ(FlattenService::undoLogDir(), roaming.path() / tail);
    ::setenv("APPDATA", "", 1);
    EXPECT_EQ(FlattenService::undoLogDir(), state.path() / tail);
    setEnv("APPDATA", roaming.path());
#endif

    unsetEnv("LOCALAPPDATA");
    EXPECT_EQ(FlattenService::undoLogDir(), roaming.path() / tail);

    unsetEnv("APPDATA");
#ifndef _WIN32 // the freedesktop.org folders are not looked at on Windows
    EXPECT_EQ(FlattenService::undoLogDir(), state.path() / tail);

    unsetEnv("XDG_STATE_HOME");
    EXPECT_EQ(FlattenService::undoLogDir(), home.path() / ".local" / "state" / tail);

    unsetEnv("HOME");
#endif
    fs::path last = FlattenService::undoLogDir();
    EXPECT_EQ(last.filename(), "undo_logs");
    EXPECT_EQ(last.string().rfind(tmp.path().string(), 0), 0u) << last;
}

TEST_F(UndoLogFolder, FollowsTheEnvironmentAtEachRun)
{
    TempTree second;
    write("s1/a.txt", "A");
    RunOutcome first = runFlatten(options());
    ASSERT_TRUE(first.result.undoLogPath().has_value());
    EXPECT_EQ(first.result.undoLogPath()->parent_path(), logDir());

    unsetEnv("LOCALAPPDATA");
    setEnv("APPDATA", second.path());
    write("s2/b.txt", "B");
    RunOutcome next = runFlatten(options());
    ASSERT_TRUE(next.result.undoLogPath().has_value());
    EXPECT_EQ(next.result.undoLogPath()->parent_path(), second / "Quillmere" / "undo_logs");
    EXPECT_EQ(FlattenService::getLatestUndoLog(), next.result.undoLogPath());
}

TEST_F(UndoLogFolder, TemporaryFallbackIsPrivateToTheOwner)
{
    TempTree tmp;
    unsetEnv("LOCALAPPDATA");
    unsetEnv("APPDATA");
    unsetEnv("XDG_STATE_HOME");
    unsetEnv("HOME");
    setEnv(temporaryFolderVariable, tmp.path());

    write("sub/a.jpg", "A");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    fs::path dir = run.result.undoLogPath()->parent_path();
    EXPECT_EQ(dir, FlattenService::undoLogDir());
    EXPECT_EQ(dir.string().rfind(tmp.path().string(), 0), 0u) << dir;
    // The folder made directly in the shared temporary folder, and the log folder itself, are
    // the owner's alone; nothing in between is writable by others.
    ASSERT_NE(dir, tmp.path());
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: owners and mode bits are POSIX; a folder's access list comes from its parent";
#else
    for (fs::path p = dir; p != tmp.path() && p != p.parent_path(); p = p.parent_path()) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_uid, ::getuid()) << p;
        EXPECT_EQ(st.st_mode & 0022, 0u) << p;
        if (p == dir || p.parent_path() == tmp.path()) {
            EXPECT_EQ(st.st_mode & 0077, 0u) << p;
        }
    }
#endif
}

// --- the newest log ---------------------------------------------------------------------------

class LatestUndoLog : public EngineTest {
protected:
    fs::path put(const std::string& name, int ageSeconds)
    {
        fs::path p = logDir() / name;
        writeFile(p, R"({"mode":"move","root":"/x","dest":"/x","entries":[]})");
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
        return p;
    }
};

TEST_F(LatestUndoLog, AbsentWithoutAFolderOrWithoutLogs)
{
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
    fs::create_directories(logDir());
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
    put("notes.txt", 0);
    put("upper.JSON", 0);
    fs::create_directories(logDir() / "folder.json");
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
}

TEST_F(LatestUndoLog, LogFolderThatIsAFileGivesNoLogAndRefusesARun)
{
    writeFile(logDir(), "not a folder");
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());

    write("sub/a.jpg", "A");
    EXPECT_THROW(runFlatten(options()), FlattenError);
    EXPECT_EQ(readFile(logDir()), "not a folder");
    EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "A");
}

// Runs are ordered by the number in their names, the time each began: a log rewritten later (by
// an undo that failed in part) keeps its place, and a file of another name is no run's log.
TEST_F(LatestUndoLog, PicksTheRunWithTheHighestNumberWhateverTheFileTimes)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    put("undo_1000.json", 0);
    put("undo_5000.json", 100);
    fs::path newest = put("undo_9999999999999.json", 300);
    put("notes.json", 0);
    put("undo_abc.json", 0);
    put("undo_99999999999999.JSON", 0);
    EXPECT_EQ(FlattenService::getLatestUndoLog(), newest);

    // A link is no log, whatever its number: undo would refuse it.
    TempTree outside;
    writeFile(outside / "linked.json", "{}");
    fs::create_symlink(outside / "linked.json", logDir() / "undo_99999999999998.json");
    EXPECT_EQ(FlattenService::getLatestUndoLog(), newest);
}

// A journal stands for a run that died, and for nothing else: one whose log is in place, or was
// undone since, and one whose run never wrote its head (so never touched a file) goes at the next
// look; a prepared log whose journal was marked finished takes its name then.
TEST_F(LatestUndoLog, JournalsOfFinishedOrUntouchedRunsGoAndAreNeverOffered)
{
    const std::string head = R"({"mode":"move","root":"/x","dest":"/x"})";
    const std::string body = head + "\n" + R"({"src":"/x/a/f","dest":"/x/f"})" + "\n" + R"({"done":true})" + "\n";
    fs::path oldest = put("undo_100.json", 0);
    writeFile(logDir() / "undo_200.journal", "");
    writeFile(logDir() / "undo_300.journal", head);
    writeFile(logDir() / "undo_400.journal", body + R"({"finished":true})" + "\n");
    writeFile(logDir() / "undo_500.journal", body);
    fs::path newest = put("undo_500.json", 0);
    EXPECT_EQ(FlattenService::getLatestUndoLog(), newest);
    for (const char* gone : {"undo_200.journal", "undo_300.journal", "undo_400.journal", "undo_500.journal"}) {
        EXPECT_FALSE(fs::exists(logDir() / gone)) << gone;
    }
    fs::remove(newest);
    EXPECT_EQ(FlattenService::getLatestUndoLog(), oldest);

    // Killed between marking the journal finished and naming the prepared log.
    writeFile(logDir() / "undo_600.journal", body + R"({"finished":true})" + "\n");
    writeFile(logDir() / "undo_600.json.part", R"({"mode":"move","root":"/x","dest":"/x","entries":[]})");
    EXPECT_EQ(FlattenService::getLatestUndoLog(), logDir() / "undo_600.json");
    EXPECT_FALSE(fs::exists(logDir() / "undo_600.journal"));

    // A run that died keeps its journal as its record.
    writeFile(logDir() / "undo_700.journal", body);
    EXPECT_EQ(FlattenService::getLatestUndoLog(), logDir() / "undo_700.journal");
}

TEST_F(LatestUndoLog, ADanglingLinkOrFolderNamedJsonIsNotALog)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    fs::path real = put("undo_50.json", 50);
    fs::create_symlink(logDir() / "missing.json", logDir() / "undo_60.json");
    fs::create_directories(logDir() / "undo_70.json");
    EXPECT_EQ(FlattenService::getLatestUndoLog(), real);
}

} // namespace
