// Rules of the host's file system that runs must live with: letter case in names, read-only
// files, files another program holds open, the Recycle Bin, and folders in the environment whose
// names are not ASCII.

#include "engine_test_support.h"
#include "platform/file_ops.h"

#ifdef _WIN32
#include "quillmere/windows_api.h"
#endif

#include <cstring>

namespace qmtest {
namespace {

using Files = std::map<std::string, std::string>;

#ifdef _WIN32
/// Holds a file open as another program would, sharing reading only: the system refuses to
/// rename or delete it until the hold ends.
class HeldOpen {
public:
    // The share mode leaves out FILE_SHARE_DELETE, and that is what makes a rename or delete by
    // the run fail while this handle is open. Other readers still get in, so readFile works on a
    // held file.
    explicit HeldOpen(const fs::path& path)
        : m_handle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        // Throwing from the constructor means the destructor does not run, so CloseHandle is not
        // called on the invalid handle. It also stops a test from going on without the hold it
        // depends on.
        if (m_handle == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot hold " + utf8FromPath(path) + " open");
        }
    }
    ~HeldOpen() { ::CloseHandle(m_handle); }
    // A copy would close the same handle a second time, so the hold can be neither copied nor
    // assigned.
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    HANDLE m_handle;
};
#endif

class FileSystemRules : public EngineTest {};

TEST_F(FileSystemRules, NamesThatDifferOnlyInLetterCaseClashOnWindows)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: here A.JPG and a.jpg are two names";
#else
    write("A.JPG", "top");
    write("sub/a.jpg", "sub");
    RunOutcome run = runFlatten(options());
    expectCounts(run.result, 1, 0, 0);
    // A.JPG at the top takes the name a.jpg as well, so the second file gets a number. The number
    // goes into the moved file's own spelling: a (1).jpg, not A (1).JPG.
    EXPECT_EQ(snapshot(root, false), (Files{{"A.JPG", "top"}, {"a (1).jpg", "sub"}}));
    EXPECT_TRUE(linesAre(run.result.logs(), {{LogKind::renamed, "a.jpg", "a (1).jpg"}, {LogKind::foldersRemoved}}));
    EXPECT_EQ(run.result.details().foldersRemoved, 1);
#endif
}

TEST_F(FileSystemRules, FoldersAndNamesKeepTheirLetterCaseThroughARunAndItsUndo)
{
    write("Fotos/Urlaub/IMG_0001.JPG", "a");
    write(pathFromUtf8("Fotos/\xC3\x84pfel.jpg"), "b");
    const Files before = snapshot(root);
    RunOutcome run = runFlatten(options(work() / "Sortiert" / "Neu"));
    expectCounts(run.result, 2, 0, 0);
    // Looks at the listed names because fs::exists would accept any letter case on Windows and so
    // prove nothing about the spelling.
    EXPECT_TRUE(namesIn(work()).contains("Sortiert"));
    EXPECT_EQ(snapshot(work() / "Sortiert"),
              (Files{{"Neu/", ""}, {"Neu/IMG_0001.JPG", "a"}, {"Neu/\xC3\x84pfel.jpg", "b"}}));

    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // The move emptied Fotos and Fotos/Urlaub, and the destination is separate, so the undo has to
    // bring the files back under exactly these spellings.
    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 2);
    EXPECT_EQ(snapshot(root), before) << "the emptied folders come back as they were spelled";
}

TEST_F(FileSystemRules, DestinationNamesWindowsRefusesFailTheRunBeforeAnyFileMoves)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: here every byte but '/' and NUL may be in a name";
#else
    write("sub/a.jpg", "A");
    const Files before = snapshot(root);
    for (const char* name : {"out|put", "what?", "a\"quote", "star*"}) {
        SCOPED_TRACE(name);
        // The refusal leaves runFlatten as an exception, so there is no result to look at; the
        // unchanged tree and the empty log folder show that nothing was begun.
        EXPECT_THROW(runFlatten(options(work() / name)), FlattenError);
        EXPECT_EQ(snapshot(root), before);
    }
    EXPECT_TRUE(logFiles().empty());
#endif
}

TEST_F(FileSystemRules, ReadOnlyFilesMoveCopyAndComeBackLikeAnyOther)
{
    for (const FlattenMode mode : {FlattenMode::move, FlattenMode::copy}) {
        SCOPED_TRACE(toString(mode));
        // removeAll returns a value that is false on success. Each mode needs an empty root, and
        // the pass before leaves a read-only ro.txt in it.
        ASSERT_FALSE(fileops::removeAll(root)); // the seam takes read-only files too
        write("sub/ro.txt", "R");
        // Takes away the write permission of owner, group and others, and leaves the read
        // permissions so that the file can still be copied and compared.
        fs::permissions(root / "sub" / "ro.txt",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        const Files before = snapshot(root);
        FlattenOptions o = options();
        o.mode = mode;
        RunOutcome run = runFlatten(o);
        expectCounts(run.result, 1, 0, 0);
        ASSERT_EQ(readFile(root / "ro.txt"), "R");
        EXPECT_EQ(fs::status(root / "ro.txt").permissions() & fs::perms::owner_write, fs::perms::none)
            << "the file stays read-only";

        ASSERT_TRUE(run.result.undoLogPath().has_value());
        UndoOutcome undo = runUndo(*run.result.undoLogPath());
        EXPECT_EQ(undo.result.errors(), 0);
        // The same check serves both modes: undoing a move brings the file back to sub, undoing a
        // copy removes the read-only copy at the top.
        EXPECT_EQ(snapshot(root), before);
    }
    // Undo has put the read-only file back, so the tree is cleared here with the call that can
    // remove such files.
    EXPECT_FALSE(fileops::removeAll(root));
}

TEST_F(FileSystemRules, FileHeldOpenByAnotherProgramFailsAloneAndStaysWhereItWas)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: here a file that is open can still be moved";
#else
    write("sub/a.jpg", "A");
    write("sub/held.jpg", "H");
    {
        // Both holds live until the end of this block. The retry below has to stand outside it, or
        // a.jpg would still be refused.
        HeldOpen hold(root / "sub" / "held.jpg");
        RunOutcome run = runFlatten(options());
        expectCounts(run.result, 1, 0, 1);
        EXPECT_TRUE(
            oneLine(run.result.logs(), {LogKind::failed, "held.jpg", "held.jpg", ErrorCheck::any()}, LogType::error));
        // sub is not swept although a.jpg left it, because held.jpg is still inside.
        EXPECT_EQ(snapshot(root), (Files{{"a.jpg", "A"}, {"sub/", ""}, {"sub/held.jpg", "H"}}));
        ASSERT_TRUE(run.result.undoLogPath().has_value());
        // A file that failed has no entry, so an undo does not try to bring back something that
        // did not move.
        EXPECT_EQ(readJson(*run.result.undoLogPath())["entries"].size(), 1u);

        // Undo meets a held file too: that entry fails and stays for the next undo.
        HeldOpen holdMoved(root / "a.jpg");
        UndoOutcome undo = runUndo(*run.result.undoLogPath());
        EXPECT_EQ(undo.result.errors(), 1);
        EXPECT_EQ(readFile(root / "a.jpg"), "A");
        ASSERT_TRUE(fs::exists(*run.result.undoLogPath()));
    }
    // Asks the service for the log instead of using the path known from the run, which shows that
    // a log with a failed entry is still offered for undo.
    const auto log = FlattenService::getLatestUndoLog();
    ASSERT_TRUE(log.has_value());
    UndoOutcome retry = runUndo(*log);
    EXPECT_EQ(retry.result.restored(), 1);
    EXPECT_EQ(snapshot(root), (Files{{"sub/", ""}, {"sub/a.jpg", "A"}, {"sub/held.jpg", "H"}}));
#endif
}

TEST_F(FileSystemRules, OverwrittenFileGoesToTheRecycleBinAsExplorerKeepsItAndComesBackWithUndo)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: the trash here is tested with the other no-loss cases";
#else
    write("a.jpg", "old");
    write("sub/a.jpg", "new");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);
    expectCounts(run.result, 1, 0, 0);
    EXPECT_EQ(readFile(root / "a.jpg"), "new");
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    const fs::path trashed =
        pathFromUtf8(readJson(*run.result.undoLogPath())["entries"][0]["replacedInTrash"].get<std::string>());
    EXPECT_EQ(readFile(trashed), "old");
    EXPECT_EQ(trashed.parent_path().parent_path().filename(), "$Recycle.Bin");
    ASSERT_TRUE(trashed.filename().native().starts_with(L"$R"));
    EXPECT_EQ(trashed.extension(), ".jpg");

    // Its record: format 2, the size, the time, then the original path with its null.
    const fs::path recordPath = trashed.parent_path() / (L"$I" + trashed.filename().native().substr(2));
    const std::string record = readFile(recordPath);
    const std::wstring original = (root / "a.jpg").native();
    // The fixed part is 8 + 8 + 8 + 4 = 28 bytes, and the path follows in two-byte units with its
    // null. A path of 10 units would give 28 + 11 * 2 = 50 bytes. It must be an ASSERT, since the
    // reads below rely on this size.
    ASSERT_EQ(record.size(), 28 + (original.size() + 1) * sizeof(wchar_t));
    std::int64_t format = 0;
    std::int64_t size = 0;
    std::uint32_t length = 0;
    std::memcpy(&format, record.data(), 8);
    std::memcpy(&size, record.data() + 8, 8);
    // The length stands at 24, after the format at 0, the size at 8 and the time at 16. The time
    // is not compared, as it differs from run to run.
    std::memcpy(&length, record.data() + 24, 4);
    EXPECT_EQ(format, 2);
    // The size is that of the replaced file: "old" has 3 bytes.
    EXPECT_EQ(size, 3);
    EXPECT_EQ(length, original.size() + 1);
    // Reads up to the first null, which the exact size and length checked above leave room for
    // inside the record.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(record.data() + 28)), original);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(snapshot(root), (Files{{"a.jpg", "old"}, {"sub/", ""}, {"sub/a.jpg", "new"}}));
    // Undo takes the file out of the bin and drops its record too, so no entry is left there that
    // points to a missing file.
    EXPECT_FALSE(fs::exists(trashed));
    EXPECT_FALSE(fs::exists(recordPath));
#endif
}

TEST_F(FileSystemRules, UndoLogsGoBelowAnApplicationDataFolderWhoseNameIsNotAscii)
{
    // The UTF-8 bytes hold accented letters, spaces and a Japanese character, so one narrow
    // Windows code page is unlikely to cover the whole name.
    const fs::path appDataFolder = appData() / pathFromUtf8("\xC3\x84pfel \xC3\xBC \xE6\x97\xA5");
    fs::create_directories(appDataFolder);
    // Has to come before the run, which finds its log folder through this variable.
    setEnv("LOCALAPPDATA", appDataFolder);
    write("sub/a.jpg", "A");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    EXPECT_EQ(run.result.undoLogPath()->parent_path(), appDataFolder / "Quillmere" / "undo_logs");
    // Writing and looking up must arrive at the same folder; if just one of them handled the name,
    // the log would be written and then not found.
    ASSERT_EQ(FlattenService::getLatestUndoLog(), run.result.undoLogPath());
    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "A");
}

} // namespace
} // namespace qmtest
