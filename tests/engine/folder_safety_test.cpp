// A wrong path never costs the machine: the root, the system's folders and the home folder are
// refused before anything is listed, the undo logs and the trash are never part of a run, and a
// file written to while it is copied is never taken for its copy.

#include "engine_test_support.h"

#include "quillmere/folder_safety.h"
#include "quillmere/folder_scan.h"
#include "quillmere/log_text.h"

#include "run/file_placing.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qmtest {
namespace {

// --- refused folders ----------------------------------------------------------------------------

struct FolderCase {
    const char* path;   ///< UTF-8; "~" at the start stands for the test's home folder
    const char* reason; ///< the end of the refusal, or nullptr when the folder is allowed
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.path;
}

class RefusedFolders : public EngineTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    RefusedFolders() : m_homeEnv({"HOME", "USERPROFILE"})
    {
        m_home = work() / "home";
        fs::create_directories(m_home);
        setEnv("HOME", m_home);
        setEnv("USERPROFILE", m_home);
    }

    fs::path spelled(std::string_view text) const
    {
        if (text.starts_with('~')) {
            return fs::path(m_home.native() + pathFromUtf8(text.substr(1)).native());
        }
        return pathFromUtf8(text);
    }

    EnvGuard m_homeEnv;
    fs::path m_home;
};

TEST_P(RefusedFolders, AsSourceAndAsDestination)
{
    const FolderCase& c = GetParam();
    const fs::path folder = spelled(c.path);
    for (const FolderRole role : {FolderRole::source, FolderRole::destination}) {
        const auto refusal = folderRefusal(folder, role);
        if (!c.reason) {
            EXPECT_FALSE(refusal.has_value()) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal.has_value()) << c.path;
        std::string reason = c.reason;
        if (reason == "it is a folder of the operating system" &&
            isWithin(canonicalPath(m_home), canonicalPath(folder))) {
            reason = "it holds your home folder"; // the test's home lies below a system folder (TMPDIR=/var/tmp/…)
        }
        EXPECT_TRUE(hasPrefix(*refusal, "Security restriction: \"" + displayText(normalisedPath(folder)) +
                                            "\" cannot be " +
                                            (role == FolderRole::source ? "flattened" : "the destination") + ": "));
        EXPECT_TRUE(refusal->ends_with(reason + ".")) << *refusal;
    }
}

#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Linux, RefusedFolders,
    ::testing::Values(FolderCase{"/", "it is the root of the file system"},
                      FolderCase{"//", "it is the root of the file system"},
                      FolderCase{"/.", "it is the root of the file system"},
                      FolderCase{"/tmp/..", "it is the root of the file system"},
                      FolderCase{"/usr", "it is a folder of the operating system"},
                      FolderCase{"/usr/share/doc", "it is a folder of the operating system"},
                      FolderCase{"/etc/", "it is a folder of the operating system"},
                      FolderCase{"/lib", "it is a folder of the operating system"},
                      FolderCase{"/var", "it is a folder of the operating system"},
                      FolderCase{"/var/lib/dpkg", "it is a folder of the operating system"},
                      FolderCase{"/tmp", "it is a folder of the operating system"},
                      FolderCase{"/dev", "it is a folder of the operating system"},
                      FolderCase{"/proc/self", "it is a folder of the operating system"},
                      FolderCase{"/home", "it is a folder of the operating system"},
                      FolderCase{"~", "it is your home folder"}, FolderCase{"~/", "it is your home folder"},
                      FolderCase{"~/Photos/..", "it is your home folder"},
                      FolderCase{"~/..", "it holds your home folder"}, FolderCase{"~/Photos", nullptr},
                      FolderCase{"/tmp/some-folder", nullptr}, FolderCase{"/var/tmp/some-folder", nullptr},
                      FolderCase{"/dev/shm/some-folder", nullptr}, FolderCase{"/media/user/STICK", nullptr},
                      FolderCase{"/run/media/user/STICK", nullptr}, FolderCase{"/mnt/disk", nullptr}),
    [](const auto& param) { return "case" + std::to_string(param.index); });
#else
INSTANTIATE_TEST_SUITE_P(
    Windows, RefusedFolders,
    ::testing::Values(FolderCase{"C:\\", "it is the root of the Windows drive"},
                      FolderCase{"c:/", "it is the root of the Windows drive"},
                      FolderCase{"C:\\Windows", "it is a folder of the operating system"},
                      FolderCase{"C:\\windows\\System32", "it is a folder of the operating system"},
                      FolderCase{"C:\\Program Files", "it is a folder of the operating system"},
                      FolderCase{"C:\\Program Files\\App", "it is a folder of the operating system"},
                      FolderCase{"~", "it is your home folder"}, FolderCase{"~\\..", "it holds your home folder"},
                      FolderCase{"~\\Photos", nullptr}, FolderCase{"D:\\", nullptr}, FolderCase{"D:\\Photos", nullptr}),
    [](const auto& param) { return "case" + std::to_string(param.index); });
#endif

class RecordPlaces : public EngineTest {};

TEST_F(RecordPlaces, UndoLogFolderAndTrashAreRefusedButTheFoldersAboveThemAreNot)
{
    fs::create_directories(logDir());
    fs::create_directories(trashDir() / "files" / "old");
    fs::create_directories(trashDir() / "info");
    fs::create_directories(work() / "stick" / ".Trash-1000" / "files");
    fs::create_directories(work() / "plain" / "Trash");

    const std::pair<fs::path, const char*> cases[] = {
        {logDir(), "it lies inside Quillmere's undo-log folder"},
        {logDir() / "sub", "it lies inside Quillmere's undo-log folder"},
        {trashDir(), "it lies inside a trash folder"},
        {trashDir() / "files" / "old", "it lies inside a trash folder"},
        {work() / "stick" / ".Trash-1000" / "files", "it lies inside a trash folder"},
        {logDir().parent_path(), nullptr},
        {work() / "stick", nullptr},
        {work() / "plain" / "Trash", nullptr}, // no files/ and info/: a folder like any other
    };
    for (const auto& [folder, reason] : cases) {
        const auto refusal = folderRefusal(folder, FolderRole::source);
        if (reason) {
            ASSERT_TRUE(refusal.has_value()) << displayText(folder);
            EXPECT_TRUE(refusal->ends_with(std::string(reason) + ".")) << *refusal;
        } else {
            EXPECT_FALSE(refusal.has_value()) << *refusal;
        }
    }
}

#ifndef _WIN32
TEST_F(RecordPlaces, LinkToTheRootIsRefusedAsTheRootItself)
{
    fs::create_directory_symlink("/", work() / "everything");
    const auto refusal = folderRefusal(work() / "everything", FolderRole::source);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->ends_with("it is the root of the file system.")) << *refusal;
}
#endif

// A refused run says so in one line and touches nothing: not even a dry run lists the machine.
TEST_F(RecordPlaces, RefusedRunChangesNothingAndListsNothing)
{
#ifdef _WIN32
    const fs::path machineRoot = fs::path(L"C:\\");
#else
    const fs::path machineRoot = fs::path("/");
#endif
    write("sub/a.txt", "A");
    const auto before = snapshot(work());
    for (const bool dryRun : {true, false}) {
        FlattenOptions o;
        o.sourcePath = machineRoot;
        o.allFiles = true;
        o.dryRun = dryRun;
        RunOutcome run = runFlatten(o);
        expectCounts(run.result, 0, 0, 1);
        EXPECT_TRUE(run.progress.empty()) << "nothing may be listed";
        EXPECT_TRUE(oneLine(run.result.logs(),
                            {LogKind::refused, {}, {}, ErrorCheck::startingWith("Security restriction: ")},
                            LogType::error));
        EXPECT_FALSE(run.result.undoLogPath().has_value());

        // The same as the destination of an ordinary source.
        FlattenOptions into = options(machineRoot);
        into.dryRun = dryRun;
        RunOutcome intoRoot = runFlatten(into);
        expectCounts(intoRoot.result, 0, 0, 1);
        EXPECT_TRUE(intoRoot.progress.empty());
    }
    EXPECT_EQ(snapshot(work()), before);
    EXPECT_TRUE(logFiles().empty());
}

// --- records below the source are left alone --------------------------------------------------------

TEST_F(RecordPlaces, RunLeavesUndoLogsAndTrashWhereTheyAreAndItsLogIsFound)
{
    // The undo logs and the home trash lie inside the folder that is flattened.
    setEnv("LOCALAPPDATA", root / "appdata");
    setEnv("XDG_DATA_HOME", root / "data");
    const fs::path logs = root / "appdata" / "Quillmere" / "undo_logs";
    write("appdata/Quillmere/undo_logs/undo_1.json", "{}");
    write("data/Trash/files/old.txt", "trashed");
    write("data/Trash/info/old.txt.trashinfo", "[Trash Info]\nPath=/x/old.txt\n");
    write("stick/.Trash-1000/files/photo.jpg", "P");
    write("stick/$RECYCLE.BIN/S-1-5/$R1.jpg", "R");
    write("photos/a.jpg", "A");
    const auto records = [&] {
        auto all = snapshot(root);
        std::erase_if(all, [](const auto& entry) {
            return !entry.first.starts_with("appdata/") && !entry.first.starts_with("data/") &&
                   !entry.first.starts_with("stick/");
        });
        return all;
    };
    const auto recordsBefore = records();

    FlattenOptions o;
    o.sourcePath = root;
    o.allFiles = true;
    RunOutcome run = runFlatten(o);

    expectCounts(run.result, 1, 0, 0);
    EXPECT_EQ(readFile(root / "a.jpg"), "A");
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::recordFoldersLeftOut}, LogType::info));
    // How many were left out is told in the line's words alone: the words made for that count.
    const auto leftOut = linesOf(run.result.logs(), LogKind::recordFoldersLeftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(run.result.logs()[leftOut[0]].message(), lineText({LogKind::recordFoldersLeftOut, {}, {}, {}, 4}, {}));
    auto recordsAfter = records();
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    EXPECT_EQ(run.result.undoLogPath()->parent_path(), logs);
    recordsAfter.erase(genericUtf8(run.result.undoLogPath()->lexically_relative(root)));
    EXPECT_EQ(recordsAfter, recordsBefore);
    EXPECT_EQ(FlattenService::getLatestUndoLog(), run.result.undoLogPath());

    // The window's list leaves them out too.
    const FolderListing listing = scanFolder(root);
    ASSERT_EQ(listing.files().size(), 1u);
    EXPECT_EQ(listing.recordFoldersLeftOut(), 4u);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(readFile(root / "photos" / "a.jpg"), "A");
}

TEST_F(RecordPlaces, SourceThatHoldsRecordsIsNotDeleted)
{
    setEnv("XDG_DATA_HOME", root / "data");
    write("data/Trash/files/old.txt", "trashed");
    write("data/Trash/info/old.txt.trashinfo", "[Trash Info]\nPath=/x/old.txt\n");
    write("a.txt", "A");
    FlattenOptions o = options(work() / "out");
    o.selectedPaths = {root / "a.txt"};
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.processed(), 1);
    EXPECT_TRUE(oneLine(
        run.result.logs(),
        {LogKind::sourceNotDeleted, asLogged(root), {}, ErrorCheck::startingWith("it holds undo logs or a trash")},
        LogType::warning));
    EXPECT_EQ(readFile(root / "data" / "Trash" / "files" / "old.txt"), "trashed");
}

// --- a file written to while it is copied --------------------------------------------------------

class ChangedWhileCopied : public EngineTest {};

TEST_F(ChangedWhileCopied, IsNeitherMovedNorCopiedAndNoCopyStays)
{
    if (const auto reason = noOtherFileSystem(root)) {
        GTEST_SKIP() << *reason;
    }
    TempTree other(otherFileSystem());
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move across file systems" : "copy");
        const std::string content(3 * 1024 * 1024, 'o');
        const fs::path file = root / (moving ? "moved.bin" : "copied.bin");
        writeFile(file, content);
        const fs::path target = other / file.filename();
        bool appended = false;
        detail::PlacingRecord record;
        record.copyStarts = [](const fs::path&) { return std::error_code(); };
        record.copyGoesOn = [&] {
            // Another program writes to the file while the first chunk is on its way.
            if (!appended) {
                std::ofstream(file, std::ios::binary | std::ios::app) << "late";
                appended = true;
            }
        };
        const std::error_code ec = detail::placeFile(file, target, moving, nullptr, nullptr, record);
        if (!appended && !ec) {
            fs::remove(target);
            GTEST_SKIP() << "the system took the file in one step (a rename, or a copy that never hands back "
                            "control between chunks): there is no moment to write to it";
        }

        EXPECT_TRUE(appended);
        EXPECT_EQ(ec.message(),
                  moving ? "the file changed while it was being moved" : "the file changed while it was being copied");
        EXPECT_EQ(readFile(file), content + "late") << "the original keeps every byte";
        EXPECT_TRUE(fs::is_empty(other.path())) << "no copy and no temporary file stays";
    }
}

// --- holes stay holes -----------------------------------------------------------------------------

#ifndef _WIN32
/// The bytes a file takes on disk.
std::int64_t allocated(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

/// A file of `size` bytes holding only a few bytes of data at its start and its end.
void writeSparse(const fs::path& file, std::int64_t size)
{
    writeFile(file, "head");
    fs::resize_file(file, static_cast<std::uintmax_t>(size));
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(size - 4);
    out << "tail";
}

class SparseFiles : public EngineTest {};

TEST_F(SparseFiles, CopiesAndMovesAcrossFileSystemsKeepTheirHoles)
{
    constexpr std::int64_t size = 64 * 1024 * 1024;
    writeSparse(root / "sub" / "disk.img", size);
    if (allocated(root / "sub" / "disk.img") >= size / 2) {
        GTEST_SKIP() << "this file system does not keep holes";
    }
    const std::string expected = readFile(root / "sub" / "disk.img");

    RunOutcome copied = runFlatten([&] {
        FlattenOptions o = options(work() / "copies");
        o.mode = FlattenMode::copy;
        return o;
    }());
    EXPECT_EQ(copied.result.processed(), 1);
    EXPECT_LT(allocated(work() / "copies" / "disk.img"), 1024 * 1024);
    EXPECT_TRUE(readFile(work() / "copies" / "disk.img") == expected);

    if (const auto reason = noOtherFileSystem(root)) {
        GTEST_SKIP() << *reason;
    }
    TempTree other(otherFileSystem());
    RunOutcome moved = runFlatten(options(other.path()));
    EXPECT_EQ(moved.result.processed(), 1);
    EXPECT_LT(allocated(other / "disk.img"), 1024 * 1024);
    EXPECT_TRUE(readFile(other / "disk.img") == expected);
}
#endif

} // namespace
} // namespace qmtest
