// A run destroys nothing it did not move: what the source deletion takes goes to the trash or
// already exists at the destination, a failed move changes nothing, links never lead a run into
// the source, and every file is seen or reported.

#include "engine_test_support.h"

#include "quillmere/folder_scan.h"

#include "platform/file_ops.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>

namespace qmtest {
namespace {

#ifndef _WIN32
// Stands for a user and a group alike: chownTree hands files to uid and gid of this one number,
// and runAsNobody takes both, so the child owns what chownTree gave it.
constexpr uid_t nobody = 65534;

/// Runs `body` in a child process that has dropped root for the user nobody, and gives back what
/// `body` returned.
std::string runAsNobody(const std::function<std::string()>& body)
{
    // fork gives the child a copy of the memory, so nothing `body` stores in captured variables
    // reaches the parent. The returned text is the one way back, and the callers put their
    // expectations on it in the parent.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Sent back when a step of the drop fails. `body` is then not run at all, since as root it
        // would pass the permission checks the test is about, and the caller's comparisons fail on
        // this text.
        std::string out = "privileges not dropped";
        // Groups go first and the user last, because a process that has given up uid 0 may no
        // longer change its groups. Setting the real, effective and saved ids together leaves no
        // way back to root.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
            ::setresuid(nobody, nobody, nobody) == 0) {
            out = body();
        }
        // _exit then ends the child at once, without unwinding into the test or running exit
        // handlers, so the cleanup of the fixture and its temporary folders stays with the parent.
        const ssize_t ignored = ::write(pipeEnds[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    // read gives 0 only when no write end is open any more, which is why the parent closes its own
    // copy first. Reading has to come before waitpid: a child with more text than the pipe holds
    // blocks in write until somebody reads, and the two would wait for each other.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

void chownTree(const fs::path& path, uid_t uid)
{
    // The path is quoted because the command goes through a shell, where a space would split it
    // into two arguments. For uid 65534 the command begins "chown -R 65534:65534".
    const std::string cmd = "chown -R " + std::to_string(uid) + ":" + std::to_string(uid) + " " + shellQuote(path);
    if (std::system(cmd.c_str()) != 0) {
        throw std::runtime_error("chown failed");
    }
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body, before any set-up that needs root. The do/while makes it one statement that takes a
// semicolon.
#define QM_REQUIRE_ROOT()                                                                                              \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            GTEST_SKIP() << "needs root to forbid access or to mount a file system";                                   \
    } while (0)

/// A small tmpfs of our own: another file system, whose top folder the test controls.
class TmpfsMount {
public:
    // Mounts over the temporary folder itself, so path() is the top of the new file system. m_ok
    // is false both without root, where mount is not even tried, and when the mount is refused;
    // users have to ask ok() first.
    TmpfsMount() { m_ok = ::geteuid() == 0 && ::mount("qm-test", m_dir.path().c_str(), "tmpfs", 0, "size=8m") == 0; }
    ~TmpfsMount()
    {
        // Undoes only a mount that succeeded. This body runs before m_dir is destroyed, so the
        // folder is an ordinary one again by then, and MNT_DETACH takes the mount out of the tree
        // even if something in it is still open.
        if (m_ok) {
            ::umount2(m_dir.path().c_str(), MNT_DETACH);
        }
    }
    bool ok() const { return m_ok; }
    const fs::path& path() const { return m_dir.path(); }

private:
    TempTree m_dir;
    bool m_ok = false;
};

/// The items in a trash (their paths in files/) and the Path= of each record.
std::map<fs::path, std::string> trashRecords(const fs::path& trash)
{
    std::map<fs::path, std::string> out;
    std::error_code ec;
    // A trash that was never used has no info folder. That counts as empty and not as an error,
    // which the tests expecting nothing in the trash depend on.
    if (!fs::is_directory(trash / "info", ec)) {
        return out;
    }
    for (const auto& record : fs::directory_iterator(trash / "info")) {
        const std::string text = readFile(record.path());
        // For "[Trash Info]\nPath=/a/b\n" start is 13 and end is 22, so the value begins at 18 and
        // is 22 - 13 - 5 = 4 characters long: "/a/b". A record without the key gives an empty
        // string.
        const auto start = text.find("Path=");
        const auto end = text.find('\n', start);
        std::string name = record.path().filename().string();
        // An item and its record share a name apart from the suffix: "src.trashinfo" loses its
        // last 10 characters and leads to files/src.
        name.resize(name.size() - std::string(".trashinfo").size());
        out[trash / "files" / name] = start == std::string::npos ? "" : text.substr(start + 5, end - start - 5);
    }
    return out;
}

/// Adds a link and a named pipe to `folder`: entries that a run never moves.
void addEntriesRunsNeverMove(const fs::path& folder)
{
    // The target is relative, so it is looked up beside the link, wherever the folder is moved.
    // Once a run has moved a.txt away the link dangles.
    fs::create_symlink("a.txt", folder / "link");
    if (::mkfifo((folder / "pipe").c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
}

void expectEntriesRunsNeverMove(const fs::path& folder)
{
    // is_symlink looks at the link and not at its target, so this holds for a dangling link too,
    // where fs::exists would say no.
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
}

/// A folder on a file system whose own trash is blocked, and the home trash is on another one: a
/// small tmpfs of our own with a file where its trash folder would be.
class VolumeWithoutTrash {
public:
    VolumeWithoutTrash()
    {
        if (m_volume.ok()) {
            // The trash folder at the top of a volume is named after the user id, and the mount
            // succeeds for root alone, hence the 0. A plain file of that name keeps a folder from
            // being created there.
            writeFile(m_volume.path() / ".Trash-0", "not a folder");
        }
    }
    /// Why the test cannot run here, or nothing.
    std::optional<std::string> unavailable() const
    {
        // Has to be asked before folder() is used: without the mount that path is just a folder on
        // the usual file system, where nothing blocks the trash.
        return m_volume.ok() ? std::nullopt : std::optional<std::string>("needs root to mount a tmpfs");
    }
    fs::path folder() const { return m_volume.path(); }

private:
    TmpfsMount m_volume;
};
#else
// No named pipes in folders, and links a test cannot count on: the files go alone.
void addEntriesRunsNeverMove(const fs::path&)
{
}
void expectEntriesRunsNeverMove(const fs::path&)
{
}

/// A folder on a drive whose Recycle Bin is blocked by a file in its place: the second drive, when
/// it has no Recycle Bin yet (a real one is never moved aside).
class VolumeWithoutTrash {
public:
    VolumeWithoutTrash()
    {
        const auto drive = secondDrive();
        std::error_code ec;
        // Both members are set in this branch alone. A filled m_blocker therefore means that this
        // object wrote the file and has to remove it, and a filled m_folder means that the block
        // is in place.
        if (drive && !fs::exists(*drive / L"$Recycle.Bin", ec)) {
            m_blocker = *drive / L"$Recycle.Bin";
            writeFile(m_blocker, "not a folder");
            m_folder.emplace(*drive);
        }
    }
    ~VolumeWithoutTrash()
    {
        std::error_code ec;
        // Removes nothing unless the constructor put the blocker there, so a real Recycle Bin is
        // left alone. The error_code overload keeps the destructor from throwing.
        if (!m_blocker.empty()) {
            fs::remove(m_blocker, ec);
        }
    }
    // A copy would carry the same m_blocker, and the first of the two to be destroyed would lift
    // the block while the other still relies on it.
    VolumeWithoutTrash(const VolumeWithoutTrash&) = delete;
    VolumeWithoutTrash& operator=(const VolumeWithoutTrash&) = delete;

    std::optional<std::string> unavailable() const
    {
        if (m_folder) {
            return std::nullopt;
        }
        return secondDrive() ? "the second drive has a Recycle Bin, which this test would have to block"
                             : "needs a second drive named by QM_SECOND_DRIVE";
    }
    // Valid only after unavailable() returned nothing; otherwise m_folder is empty and must not be
    // dereferenced.
    fs::path folder() const { return m_folder->path(); }

private:
    fs::path m_blocker;
    std::optional<TempTree> m_folder;
};
#endif

// Adds to the common engine fixture one way to look into the trash on both platforms, so the same
// expectations can be written for a POSIX home trash and for the Recycle Bin.
class NoLoss : public EngineTest {
protected:
#ifdef _WIN32
    void TearDown() override
    {
        // The Recycle Bin belongs to the system and not to the test's folders, so what a test sent
        // there from work() would otherwise outlive it.
        removeRecycledFrom(work());
    }
#endif
    /// What waits in the trash the engine uses for the files of `folder`: each item's path there
    /// -> the path it came from. On POSIX the whole home trash of the test.
    std::map<fs::path, std::string> trashed(const fs::path& folder) const
    {
#ifdef _WIN32
        return recycledFrom(folder);
#else
        (void)folder;
        // As the folder does not narrow the search here, an expectation that the result is empty
        // also says that nothing from elsewhere was put in the trash.
        return trashRecords(trashDir());
#endif
    }
};

// --- the source folder goes to the trash ------------------------------------------------------

TEST_F(NoLoss, DeletedSourceGoesToTheTrashWithAllThatTheRunLeftInIt)
{
    write("a.txt", "A");
    write("sub/same.txt", "new");
    write("sub/unticked.txt", "U");
    addEntriesRunsNeverMove(root);
    const fs::path dest = work() / "out";
    writeFile(dest / "same.txt", "old");

    FlattenOptions o = options(dest);
    // Of the three files only a.txt moves. sub/same.txt is ticked but meets "old" at the
    // destination and is skipped, and sub/unticked.txt is not part of the run, so both are still
    // in the folder when it is deleted.
    o.selectedPaths = {root / "a.txt", root / "sub" / "same.txt"};
    o.conflictStrategy = ConflictStrategy::skip;
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.errors(), 0);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceDeleted, asLogged(root)}, LogType::info));
    // symlink_status does not follow links, so a link left at this path, even a dangling one,
    // would count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(readFile(dest / "same.txt"), "old");
    // Everything the run did not move is in the trash, with the record the desktop restores from.
    const auto records = trashed(root);
    // One record means that the folder went as a whole, so a single restore brings back everything
    // in it; file by file there would be several.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.begin()->second, asLogged(root));
    const fs::path item = records.begin()->first;
    EXPECT_EQ(readFile(item / "sub" / "same.txt"), "new");
    EXPECT_EQ(readFile(item / "sub" / "unticked.txt"), "U");
    expectEntriesRunsNeverMove(item);
}

// Where no trash can be used, the folder goes for good only when all that is left in it exists
// at the destination.
struct WithoutTrashCase {
    // Names the case in the test list and, through PrintTo, in failure messages, where the struct
    // would otherwise be printed as raw bytes.
    const char* name;
    FlattenMode mode;
    ConflictStrategy strategy;
    bool tickAll;
    const char* clashContent; // content of a file of the same name already at the destination
    bool addLink;
    int unplaced; // 0: the folder is deleted
    friend void PrintTo(const WithoutTrashCase& c, std::ostream* out) { *out << c.name; }
};

class SourceWithoutTrash : public NoLoss, public ::testing::WithParamInterface<WithoutTrashCase> {};

TEST_P(SourceWithoutTrash, IsDeletedOnlyWhenEverythingLeftHasAnIdenticalCopy)
{
    const WithoutTrashCase& c = GetParam();
    if (c.addLink) {
        QM_SKIP_WITHOUT_SYMLINKS();
    }
    // Lives until the end of the test, so the block is in place during the run and during the
    // checks after it.
    VolumeWithoutTrash volume;
    if (const auto reason = volume.unavailable()) {
        GTEST_SKIP() << *reason;
    }
    // The source moves to the blocked volume while the destination stays below work(), so the
    // files have to cross from one file system to another.
    root = volume.folder() / "src";
    write("a.txt", "A");
    write("sub/b.txt", "B");
    if (c.addLink) {
        fs::create_symlink("a.txt", root / "link");
    }
    const fs::path dest = work() / "out";
    // Flattening drops the folder, so sub/b.txt arrives as b.txt and this is the file it clashes
    // with. A null clashContent leaves the name free.
    if (c.clashContent) {
        writeFile(dest / "b.txt", c.clashContent);
    }

    FlattenOptions o = options(dest);
    if (!c.tickAll) {
        o.selectedPaths = {root / "a.txt"};
    }
    o.mode = c.mode;
    o.conflictStrategy = c.strategy;
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.errors(), 0);
    if (c.unplaced == 0) {
        EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceDeleted, asLogged(root)}, LogType::info));
        EXPECT_FALSE(fs::exists(root));
    } else {
        EXPECT_TRUE(oneLine(
            run.result.logs(),
            {LogKind::sourceNotDeleted, asLogged(root), {}, ErrorCheck::startingWith("it cannot go to the trash (")},
            LogType::warning));
        EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceNotDeleted}, LogType::warning));
        // For an unplaced count of 1 the warning has to hold "still holds 1 file(s) that this run
        // did not place"; a link counts as a file here.
        const std::string count = "still holds " + std::to_string(c.unplaced) + " file(s) that this run did not place";
        EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceNotDeleted, {}, {}, ErrorCheck::holding(count)},
                            LogType::warning));
        // Which file remains depends on the case: a move takes a.txt away and leaves sub/b.txt,
        // while a copy leaves both.
        EXPECT_TRUE(fs::exists(root / "sub" / "b.txt") || fs::exists(root / "a.txt"));
    }
    // Holds for both outcomes: the folder is either deleted for good or kept where it is, with
    // nothing left half way in a trash.
    EXPECT_TRUE(trashed(root).empty());
}

// Copying leaves a.txt and b.txt in the source with equal files at the destination, so 0 are
// unplaced, and a skipped b.txt that equals the "B" already there also gives 0. If that file says
// "other", or b.txt is not ticked, sub/b.txt is the 1 left over. In the last case both files have
// copies but the link has none, which again gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceWithoutTrash,
    ::testing::Values(
        WithoutTrashCase{"CopiesOfEverything", FlattenMode::copy, ConflictStrategy::autoRename, true, nullptr, false,
                         0},
        WithoutTrashCase{"SkippedButIdentical", FlattenMode::move, ConflictStrategy::skip, true, "B", false, 0},
        WithoutTrashCase{"SkippedAndDifferent", FlattenMode::move, ConflictStrategy::skip, true, "other", false, 1},
        WithoutTrashCase{"Unticked", FlattenMode::move, ConflictStrategy::autoRename, false, nullptr, false, 1},
        WithoutTrashCase{"Link", FlattenMode::copy, ConflictStrategy::autoRename, true, nullptr, true, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(NoLoss, SourceIsKeptWhenEntriesAppearDuringTheRun)
{
    for (int i = 0; i < 5; ++i) {
        write("sub/f" + std::to_string(i) + ".txt", "x");
    }
    FlattenOptions o = options(work() / "out");
    o.deleteSource = true;
    bool created = false;
    FlattenResult result = FlattenService::flatten(o, [&](const FlattenProgress& p) {
        // Writes from inside the progress callback, at the second of five files, so the new file
        // arrives after the run has begun. The flag keeps a repeated report of the same number
        // from writing it again.
        if (p.current() == 2 && !created) {
            writeFile(root / "sub" / "arrived.txt", "new");
            created = true;
        }
    });

    // The late file is not picked up by the run: five were there at the start and five are
    // processed.
    EXPECT_EQ(result.processed(), 5);
    EXPECT_TRUE(
        oneLine(result.logs(),
                {LogKind::sourceNotDeleted, asLogged(root), {}, "1 item(s) appeared in it while the run was going"},
                LogType::warning));
    EXPECT_EQ(readFile(root / "sub" / "arrived.txt"), "new");
}

#ifndef _WIN32
TEST_F(NoLoss, UnreadableFolderIsAnErrorAndKeepsTheSource)
{
    QM_REQUIRE_ROOT();
    write("a.txt", "A");
    write("closed/hidden.txt", "H");
    const fs::path dest = work() / "out";
    fs::create_directories(dest);
    // Everything has to exist before this, since ownership is given to what is there now. The
    // child can then read the source and write to the destination as the owner.
    chownTree(work(), nobody);
    chownTree(appData(), nobody);
    // A mode without bits shuts out the owner as well, but not root, which is why the run has to
    // happen in a child without root.
    fs::permissions(root / "closed", fs::perms::none);

    const std::string lines = runAsNobody([&] {
        FlattenOptions o;
        o.sourcePath = root;
        o.destPath = dest;
        o.allFiles = true;
        o.deleteSource = true;
        // The file list says which folder it could not read, too.
        const FolderListing listing = scanFolder(root);
        // The child reports as plain lines with a fixed beginning, so the parent can look for
        // whole lines without knowing how many others there are.
        std::string out;
        for (const UnreadableFolder& folder : listing.unreadableFolders()) {
            out += "listed as unreadable: " + folder.folder.string() + ": " + folder.reason + "\n";
        }
        const FlattenResult result = FlattenService::flatten(o);
        out += "errors=" + std::to_string(result.errors()) + "\n";
        // Each line's kind, source and error, one line each, to be read back through the pipe.
        const LogLines& logs = result.logs();
        for (std::size_t i = 0; i < logs.size(); ++i) {
            const auto paths = logs.pathsOf(i);
            out += std::string(logKindName(logs[i].kind())) + " " + (paths ? paths->source.string() : "") + ": " +
                   std::string(logs.errorOf(i)) + "\n";
        }
        return out;
    });
    fs::permissions(root / "closed", fs::perms::owner_all);

    EXPECT_NE(lines.find("listed as unreadable: " + (root / "closed").string() + ": Permission denied\n"),
              std::string::npos)
        << lines;
    // The line end is part of the search, so that 1 error is not confused with a longer number
    // such as 10 or 15.
    EXPECT_NE(lines.find("errors=1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("folderUnreadable " + (root / "closed").string() + ": Permission denied\n"), std::string::npos)
        << lines;
    EXPECT_EQ(readFile(root / "closed" / "hidden.txt"), "H");
    // One closed folder does not stop the run: the files that could be read are still moved.
    EXPECT_EQ(readFile(dest / "a.txt"), "A");
    // The space after the name ends the kind, as the child writes it. "sourceNotDeleted " does not
    // match, because "Not" stands in the middle of it.
    EXPECT_EQ(lines.find("sourceDeleted "), std::string::npos) << lines;
}
#else
TEST_F(NoLoss, UnreadableFolderIsAnErrorAndKeepsTheSource)
{
    GTEST_SKIP() << "not on Windows: closes a folder to another user by owners and mode bits (fork and setuid)";
}
#endif

// --- paths beyond the system's path limit ------------------------------------------------------

/// Creates folders below `base` until the path is longer than the system's limit (PATH_MAX,
/// MAX_PATH), and a file at the bottom; returns the file's path.
#ifndef _WIN32
constexpr std::size_t systemPathLimit = 4096;

// No call here gets the whole path, since the system refuses one beyond PATH_MAX. Each folder is
// made and opened relative to a descriptor of its parent, so the kernel sees a single short name
// at a time.
fs::path makeDeepFile(const fs::path& base, const std::string& content)
{
    // Below the usual limit of 255 for one name, and long enough to need few levels. Each level
    // adds 201 characters with its separator: a base of 20 is at 4040 after 20 levels, still under
    // 4200, and ends at 4241 after 21.
    const std::string name(200, 'd');
    int folder = ::open(base.c_str(), O_PATH | O_DIRECTORY);
    fs::path path = base;
    while (path.native().size() < 4200) {
        if (::mkdirat(folder, name.c_str(), 0755) != 0) {
            throw std::runtime_error("mkdirat failed");
        }
        // The child folder is opened before its parent is closed, because the parent's descriptor
        // is what the name is looked up in. This way one descriptor is carried down however deep
        // the tree gets.
        const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY);
        ::close(folder);
        folder = next;
        path /= name;
    }
    const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ::close(folder);
    const ssize_t written = ::write(file, content.data(), content.size());
    ::close(file);
    if (written != static_cast<ssize_t>(content.size())) {
        throw std::runtime_error("write failed");
    }
    return path / "deep.txt";
}
#else
// Windows reaches such paths only in their extended form (\\?\…), which the engine's seam uses.
// Well beyond MAX_PATH, and short enough for wine, whose Unix paths stop at 4096 bytes.
constexpr std::size_t systemPathLimit = 260;

fs::path makeDeepFile(const fs::path& base, const std::string& content)
{
    const std::string name(200, 'd');
    fs::path path = base;
    while (path.native().size() < 1000) {
        path /= name;
    }
    // Goes through fileops because ordinary calls stop at MAX_PATH. A true result means failure,
    // so the file is written only after its folders exist.
    if (fileops::createDirectories(path) || fileops::writeFileAtomically(path / "deep.txt", content)) {
        throw std::runtime_error("cannot make a very long path");
    }
    return path / "deep.txt";
}
#endif

TEST_F(NoLoss, FilesBelowVeryLongPathsAreMovedAndTheirFoldersSwept)
{
    write("top.txt", "T");
    const fs::path deep = makeDeepFile(root, "D");
    // Guards the test itself: with a shorter path the rest would pass without touching the limit.
    ASSERT_GT(deep.native().size(), systemPathLimit);
    // With no destPath the source is flattened into itself, so deep.txt is expected at the top of
    // root.
    FlattenOptions o;
    o.sourcePath = root;
    o.allFiles = true;

    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.errors(), 0) << ::testing::PrintToString(run.messages());
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, "deep.txt", "deep.txt"}, LogType::success));
    EXPECT_EQ(readFile(root / "deep.txt"), "D");
    // The exact set of names also shows that the chain of long folders is gone, not just that the
    // file has left it.
    EXPECT_EQ(namesIn(root), (std::set<std::string>{"deep.txt", "top.txt"}));
    ASSERT_TRUE(run.result.undoLogPath().has_value());
}

TEST_F(NoLoss, VeryLongPathsGoWithTheSourceFolderOnlyAfterTheirFilesMoved)
{
    const fs::path deep = makeDeepFile(root, "D");
    FlattenOptions o;
    o.sourcePath = root;
    o.destPath = work() / "out";
    o.allFiles = true;
    o.deleteSource = true;

    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.errors(), 0) << ::testing::PrintToString(run.messages());
    // The file's content is checked at the destination as well as the log line, since deleting the
    // source would otherwise hide a file lost on the way.
    EXPECT_EQ(readFile(work() / "out" / "deep.txt"), "D");
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceDeleted, asLogged(root)}, LogType::info));
}

// --- a destination that reaches the source through a link -------------------------------------

struct LinkedDestinationCase {
    const char* name;
    const char* linkTarget; // relative to the source folder; "" is the source itself
    bool byCategory;        // the link is the destination's "Images" folder
    friend void PrintTo(const LinkedDestinationCase& c, std::ostream* out) { *out << c.name; }
};

class LinkedDestination : public NoLoss, public ::testing::WithParamInterface<LinkedDestinationCase> {};

TEST_P(LinkedDestination, NeverLeadsTheRunIntoTheSource)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    const LinkedDestinationCase& c = GetParam();
    write("a.jpg", "A");
    write("sub/b.jpg", "B");
    write("sub/c.txt", "C");
    const auto before = snapshot(root, false);
    fs::path dest = work() / "alias";
    // In the category case the destination is a real folder and its Images entry is the link;
    // otherwise the destination itself is the link. Only the parent is created next, so the name
    // of the link stays free.
    fs::path link = c.byCategory ? dest / "Images" : dest;
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(root / c.linkTarget, link);

    FlattenOptions o = options(dest);
    o.organizeByCategory = c.byCategory;
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    // Every file still exists, in the source or at the destination; the source is never deleted.
    auto after = snapshot(root, false);
    // When the destination is itself the link, the snapshot of the source already covers it. In
    // the category case the files placed outside Images are added, while those under Images are
    // the source seen through the link and would be counted twice.
    if (c.byCategory) {
        for (const auto& [rel, content] : snapshot(dest, false)) {
            if (rel.rfind("Images", 0) != 0) {
                after[rel] = content;
            }
        }
    }
    // Files may have changed name or folder, so they are matched by content: A, B and C before
    // must be exactly A, B and C after. A multiset also notices a file that is there twice.
    std::multiset<std::string> contentsBefore, contentsAfter;
    for (const auto& [rel, content] : before) {
        contentsBefore.insert(content);
    }
    for (const auto& [rel, content] : after) {
        if (content.rfind("-> ", 0) != 0) {
            contentsAfter.insert(content);
        }
    }
    EXPECT_EQ(contentsAfter, contentsBefore) << ::testing::PrintToString(run.messages());
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(linesOf(run.result.logs(), LogKind::sourceDeleted).empty());
    // The first character of linkTarget tells the cases apart: "sub" and the category case need at
    // least 1 error. The plain alias has an empty target and needs none, as it amounts to
    // flattening in place.
    EXPECT_GE(run.result.errors(), c.byCategory || *c.linkTarget ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedDestination,
                         ::testing::Values(LinkedDestinationCase{"LinkIntoTheSource", "sub", false},
                                           LinkedDestinationCase{"AliasOfTheSource", "", false},
                                           LinkedDestinationCase{"CategoryFolderLinkedToTheSource", "", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NoLoss, AliasOfTheSourceFlattensInPlace)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    write("top.txt", "T");
    write("sub/a.txt", "A");
    const fs::path alias = work() / "alias";
    fs::create_directory_symlink(root, alias);

    RunOutcome run = runFlatten(options(alias));

    EXPECT_EQ(run.result.errors(), 0);
    EXPECT_EQ(snapshot(root), (std::map<std::string, std::string>{{"a.txt", "A"}, {"top.txt", "T"}}));
}

// --- a failed move changes nothing --------------------------------------------------------------

TEST_F(NoLoss, RenameOntoAnotherNameOfTheSameFileIsAnError)
{
    write("a.txt", "A");
    fs::create_directories(root / "sub");
    // Both names lead to the same file. POSIX rename does nothing for such a pair and still
    // reports success, so a run that went by the result alone would log a move while sub/a.txt
    // stayed where it was.
    fs::create_hard_link(root / "a.txt", root / "sub" / "a.txt");

    FlattenOptions o = options();
    // Overwriting aims the move at the taken name a.txt; a strategy that renames would pick a free
    // one and never meet the case.
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.errors(), 1);
    EXPECT_TRUE(oneLine(run.result.logs(),
                        {LogKind::failed, "a.txt", "a.txt", "the target is another name of the same file"},
                        LogType::error));
    EXPECT_EQ(readFile(root / "sub" / "a.txt"), "A");
    EXPECT_EQ(readFile(root / "a.txt"), "A");
}

// --- copies are safe copies ---------------------------------------------------------------------

#ifndef _WIN32
TEST_F(NoLoss, CopyKeepsOwnerAndSetuidAsRootAndExtendedAttributes)
{
    QM_REQUIRE_ROOT();
    // The owner is changed before the mode, because a change of owner can clear the setuid bit.
    write("tool", "#!/bin/sh\n");
    ::chown((root / "tool").c_str(), nobody, nobody);
    ::chmod((root / "tool").c_str(), 04755);
    // Not every file system takes user attributes, so their check below depends on this call. The
    // length 3 stores "web" without a terminator.
    const bool attributes = ::setxattr((root / "tool").c_str(), "user.origin", "web", 3, 0) == 0;

    FlattenOptions o = options(work() / "out");
    o.mode = FlattenMode::copy;
    RunOutcome run = runFlatten(o);

    struct stat info {};
    ASSERT_EQ(::stat((work() / "out" / "tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_gid, nobody);
    // The mask drops the file type and keeps the setuid, setgid and sticky bits with the
    // permissions.
    EXPECT_EQ(info.st_mode & 07777, 04755u);
    if (attributes) {
        // Starts as zeros, so the three bytes read back are followed by a terminator and can be
        // compared as a string.
        char value[8] = {};
        EXPECT_EQ(::getxattr((work() / "out" / "tool").c_str(), "user.origin", value, sizeof value), 3);
        EXPECT_STREQ(value, "web");
    }
}

TEST_F(NoLoss, CopyOfAnotherUsersSetuidProgramLosesTheSetuidBit)
{
    QM_REQUIRE_ROOT();
    write("tool", "#!/bin/sh\n");
    ::chmod((root / "tool").c_str(), 06755); // root's setuid program
    // The other user needs to pass through work() and to list and read root, but not to write
    // there. The program stays root's own, and only the destination and the app data are handed
    // over.
    fs::permissions(work(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                              fs::perms::group_read | fs::perms::others_read);
    const fs::path dest = work() / "out";
    fs::create_directories(dest);
    chownTree(dest, nobody);
    chownTree(appData(), nobody);

    const std::string outcome = runAsNobody([&] {
        FlattenOptions o;
        o.sourcePath = root;
        o.destPath = dest;
        o.allFiles = true;
        o.mode = FlattenMode::copy;
        return std::to_string(FlattenService::flatten(o).processed());
    });

    EXPECT_EQ(outcome, "1");
    struct stat info {};
    ASSERT_EQ(::stat((dest / "tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    // Of 06755 the 0755 remains: the copy belongs to nobody, so with the two upper bits kept it
    // would run with the rights of a different user than the original.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}
#else
TEST_F(NoLoss, CopyKeepsOwnerAndSetuidAsRootAndExtendedAttributes)
{
    GTEST_SKIP() << "not on Windows: owners, the setuid bit and extended attributes are POSIX";
}

TEST_F(NoLoss, CopyOfAnotherUsersSetuidProgramLosesTheSetuidBit)
{
    GTEST_SKIP() << "not on Windows: needs the setuid bit and another user (fork and setuid)";
}
#endif

// --- overwrite keeps what it replaced ------------------------------------------------------------

TEST_F(NoLoss, OverwriteRoundTripOnARandomTreeBringsBackEveryFile)
{
    // The seed is fixed so that a failure comes back with the same tree when the same build runs
    // again.
    std::mt19937 random(20261217);
    const char* names[] = {"a.jpg", "b.txt", "c.pdf", "d"};
    for (int i = 0; i < 40; ++i) {
        // At most 6 x 2 = 12 folders share four file names, so flattening brings many files to the
        // same few targets and overwriting happens again and again.
        const std::string folder = "f" + std::to_string(random() % 6) + (random() % 2 ? "/deeper" : "");
        write(folder + "/" + names[random() % 4], "content " + std::to_string(i));
    }
    // Already stands where every other a.jpg is headed, so a file that the run itself has no need
    // to move is replaced too.
    write("a.jpg", "top a");
    const auto before = snapshot(root, false);

    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);
    ASSERT_EQ(run.result.errors(), 0) << ::testing::PrintToString(run.messages());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // Makes sure that the run did replace something; otherwise the undo below would have nothing
    // to fetch back and prove little.
    EXPECT_FALSE(trashed(root).empty()) << "replaced files wait in the trash";

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.errors(), 0) << ::testing::PrintToString(undo.messages());
    EXPECT_EQ(snapshot(root, false), before);
    // The undo takes the replaced files out of the trash and does not leave copies there.
    EXPECT_TRUE(trashed(root).empty());
}

TEST_F(NoLoss, StopNowEndsTheRunAsACancelAndRecordsWhatMoved)
{
    for (int i = 0; i < 6; ++i) {
        write("sub/f" + std::to_string(i) + ".txt", "x");
    }
    // The options hold a pointer to it, so it has to outlive the run.
    StopRequest stop;
    FlattenOptions o = options(work() / "out");
    o.stop = &stop;
    FlattenResult result = FlattenService::flatten(o, [&](const FlattenProgress& p) {
        // Asks for the stop from within the run, at the second of six files. Those two are
        // finished and counted, and the other four are not processed.
        if (p.current() == 2) {
            stop.now();
        }
    });

    EXPECT_EQ(result.processed(), 2);
    EXPECT_TRUE(oneLine(result.logs(), {LogKind::cancelled}, LogType::warning));
    ASSERT_TRUE(result.undoLogPath().has_value());
    // The undo log lists the two files that moved and none of the four that did not, so it fits
    // what is on disk after the stop.
    EXPECT_EQ(readJson(*result.undoLogPath())["entries"].size(), 2u);
}

} // namespace
} // namespace qmtest
