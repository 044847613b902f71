// Undo that can be trusted: it reports as restored only what it restored, deletes only copies the
// run made, keeps what failed for the next undo, acts only on the user's own logs and within the
// run's folders, and brings folders back as the run found them.

#include "engine_test_support.h"

#include "platform/file_ops.h"
#include "record/undo_log.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>

namespace qmtest {
namespace {

using detail::FolderRecord;
using detail::RecordEntry;
using detail::UndoRecord;
using Files = std::map<std::string, std::string>;

#ifndef _WIN32
// A user other than the one running the tests. Files and folders handed to it have to be refused.
constexpr uid_t nobody = 65534;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself. The do-while makes it one statement that takes a semicolon.
#define QM_REQUIRE_ROOT()                                                                                              \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            GTEST_SKIP() << "needs root to hand files to another user";                                                \
    } while (0)

// Uses lstat, so a link is described itself and not its target. A failure throws, since a zeroed
// result would pass for a real mode or time.
struct stat statOf(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        throw std::runtime_error("cannot stat " + path.string());
    }
    return info;
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
// folder's 040750 becomes 0750.
unsigned modeOf(const fs::path& path)
{
    return statOf(path).st_mode & 07777;
}

// Seconds are widened to 64 bits before the multiplication, so that a narrow time_t cannot
// overflow. 1.5 seconds after the epoch gives 1'500'000'000.
std::int64_t mtimeNs(const fs::path& path)
{
    const struct stat info = statOf(path);
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Splits the value into seconds and the rest: 1'500'000'000'123'456'789 becomes 1'500'000'000 s
// and 123'456'789 ns. The value must not be negative, as the remainder would then be no valid
// nanosecond count. The access time is left as it is.
void setMtimeNs(const fs::path& path, std::int64_t ns)
{
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("cannot set the time of " + path.string());
    }
}

// Uses the user's number for the group as well, and changes a link itself instead of its target.
// Handing a file to another user takes root, so the tests check for that before they call this.
void giveTo(const fs::path& path, uid_t user)
{
    if (::lchown(path.c_str(), user, user) != 0) {
        throw std::runtime_error("cannot hand over " + path.string());
    }
}

/// Sets the process umask for its lifetime.
class UmaskGuard {
public:
    // umask sets the new mask and returns the old one in the same call, so there is no other way
    // to read it than to change it.
    explicit UmaskGuard(mode_t mask) : m_saved(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_saved); }
    // Not copyable: the end of a copy would put the old mask back while the first guard is still
    // meant to hold.
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t m_saved;
};

/// A modification time as the file system keeps it.
std::int64_t asKept(std::int64_t ns)
{
    return ns;
}

/// The permission bits a folder made again with `mode` shows.
unsigned keptFolderMode(unsigned mode)
{
    return mode;
}

// The owner can read in every one of these, because both the run and the comparison have to read
// the files without being root.
constexpr unsigned fileModes[] = {0600, 0640, 0644, 0755};
// The owner keeps all three bits in each, so that an ordinary user can list the folder, take files
// out of it and remove it.
constexpr unsigned folderModes[] = {0700, 0750, 0755, 0711};
constexpr bool canMakeLinks = true;
#else
// Windows has no permission bits: the seam shows a file's read-only attribute as the lack of
// write bits, and every folder with all bits. Times are kept to 100 ns.
unsigned modeOf(const fs::path& path)
{
    // Goes through the program's own platform layer, which gives no stamp when the path cannot be
    // read; that becomes an exception, as in the POSIX helpers.
    const auto stamp = fileops::stampOf(path);
    if (!stamp) {
        throw std::runtime_error("cannot read " + displayText(path));
    }
    return stamp->mode;
}

std::int64_t mtimeNs(const fs::path& path)
{
    const auto stamp = fileops::stampOf(path);
    if (!stamp) {
        throw std::runtime_error("cannot read " + displayText(path));
    }
    return stamp->mtime;
}

void setMtimeNs(const fs::path& path, std::int64_t ns)
{
    // The call returns an error that tests true on failure, so entering the branch means that the
    // time was not set.
    if (fileops::setModificationTime(path, ns)) {
        throw std::runtime_error("cannot set the time of " + displayText(path));
    }
}

/// No umask: a new folder takes its access list from its parent.
class UmaskGuard {
public:
    // Takes a mask and ignores it, so that tests shared by both platforms compile unchanged.
    explicit UmaskGuard(unsigned) {}
};

std::int64_t asKept(std::int64_t ns)
{
    // The division cuts off what the file system does not keep: a time ending in 123'456'789 is
    // expected back ending in 123'456'700.
    return ns / 100 * 100;
}

unsigned keptFolderMode(unsigned)
{
    return 0777;
}

constexpr unsigned fileModes[] = {0444, 0666}; // read-only or not
constexpr unsigned folderModes[] = {0777};
constexpr bool canMakeLinks = false; // see QM_SKIP_WITHOUT_SYMLINKS
#endif

// Builds logs and journals with the program's own encoders, so they have the form a run gives
// them. record and entry fill the structures, a test adjusts what it needs, and writeLog or
// writeJournal puts the result where runUndo finds it.
class UndoTrust : public EngineTest {
protected:
#ifdef _WIN32
    void TearDown() override
    {
        removeRecycledFrom(work());
    }
#endif
    /// A run over `root` into `dest` (the root itself by default) with the given entries.
    UndoRecord record(FlattenMode mode, std::vector<RecordEntry> entries, std::optional<fs::path> dest = {}) const
    {
        UndoRecord r;
        r.mode = mode;
        r.root = root;
        r.dest = dest.value_or(root);
        r.entries = std::move(entries);
        return r;
    }
    // Leaves the size, the time and the temporary file's name unset. Undo then has no stamp to
    // check a copy against and must compare it with its original; tests that need those facts add
    // them afterwards.
    static RecordEntry entry(const fs::path& src, const fs::path& dest)
    {
        RecordEntry e;
        e.src = src;
        e.dest = dest;
        return e;
    }
    fs::path writeLog(const UndoRecord& r, const std::string& name = "undo_1.json") const
    {
        const fs::path p = logDir() / name;
        writeFile(p, detail::encodeUndoLog(r));
        return p;
    }
    /// The journal a run that died leaves: the head, each entry with its outcome when it has one
    /// (entries without size or mtime, and unconfirmed ones, carry none), and the folders.
    fs::path writeJournal(const UndoRecord& r, const std::vector<bool>& confirmed,
                          const std::string& name = "undo_2.journal") const
    {
        // The order is that of a run: the head first, each outcome directly after its entry, and
        // the folders last.
        std::string text = detail::encodeJournalHead(r.mode, r.root, r.dest);
        for (std::size_t i = 0; i < r.entries.size(); ++i) {
            text += detail::encodeJournalEntry(r.entries[i]);
            // The list is read by the entry's index without a bounds check, so it needs a value
            // for every entry; an empty one suits only a record without entries. An entry without
            // an outcome is one the run had announced but not confirmed when it died.
            if (confirmed[i]) {
                text += detail::encodeJournalOutcome(true, r.entries[i].facts);
            }
        }
        for (const FolderRecord& folder : r.folders) {
            text += detail::encodeJournalFolder(folder);
        }
        const fs::path p = logDir() / name;
        writeFile(p, text);
        return p;
    }
    /// Where the file that the log's one overwrite replaced waits in the trash.
    static fs::path replacedInTrash(const fs::path& log)
    {
        // Takes the first entry that has the member, so it fits logs with a single overwrite. When
        // there is none it throws, and the test fails here instead of going on with an empty path.
        const nlohmann::json entries = readJson(log)["entries"];
        for (const auto& e : entries) {
            if (e.contains("replacedInTrash")) {
                return pathFromUtf8(e["replacedInTrash"].get<std::string>());
            }
        }
        throw std::runtime_error("no entry replaced a file");
    }
    /// The "dest" of every entry of the log at `path`.
    static std::vector<std::string> entryTargets(const fs::path& path)
    {
        std::vector<std::string> out;
        // Kept in a named variable on purpose: looping directly over readJson(path)["entries"]
        // would walk through a list whose owner was already destroyed.
        const nlohmann::json log = readJson(path);
        for (const auto& e : log["entries"]) {
            out.push_back(e["dest"].get<std::string>());
        }
        return out;
    }
    // Works on its own copy and serves comparisons where the order of the entries is not settled
    // by the test.
    static std::vector<std::string> sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    /// The line of an entry whose file is no longer at `folder` / `name`.
    static Line noLongerAt(const std::string& name, const fs::path& folder)
    {
        // The reason repeats the full target path, while the original is given by its name.
        return {LogKind::undoFailed, asLogged(folder, name), name,
                "the file is no longer at " + asLogged(folder, name)};
    }
};

// --- copies ------------------------------------------------------------------------------------

TEST_F(UndoTrust, CopyChangedAfterTheRunIsKeptAndStaysInTheLog)
{
    // All four start with the same content, so what sets them apart later is only what the test
    // does to each copy.
    for (const char* name : {"edited.txt", "replaced.txt", "touched.txt", "untouched.txt"}) {
        write(name, "same");
    }
    const fs::path out = work() / "out";
    FlattenOptions o = options(out);
    o.mode = FlattenMode::copy;
    RunOutcome run = runFlatten(o);
    ASSERT_EQ(run.result.processed(), 4);
    ASSERT_TRUE(run.result.undoLogPath().has_value());

    writeFile(out / "edited.txt", "changed by the user");
    fs::remove(out / "replaced.txt");
    // The same four characters as before. Comparing size or content alone would still take this
    // file for the run's copy.
    writeFile(out / "replaced.txt", "same");
    // Only the time changes here. Five seconds is well above the rounding of a file system with
    // coarse times.
    fs::last_write_time(out / "touched.txt", fs::last_write_time(out / "touched.txt") + std::chrono::seconds(5));

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(undo.result.errors(), 3);
    EXPECT_EQ(undo.result.logs().size(), 4u) << ::testing::PrintToString(undo.messages());
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "untouched.txt", "untouched.txt"}, LogType::success));
    for (const char* name : {"edited.txt", "replaced.txt", "touched.txt"}) {
        EXPECT_TRUE(oneLine(undo.result.logs(),
                            {LogKind::undoFailed, name, name, "the copy was changed after the run, so it is kept"},
                            LogType::error));
    }
    EXPECT_EQ(snapshot(out),
              (Files{{"edited.txt", "changed by the user"}, {"replaced.txt", "same"}, {"touched.txt", "same"}}));
    // The three refused copies remain in the log, and untouched.txt, which was deleted, does not.
    EXPECT_EQ(sorted(entryTargets(*run.result.undoLogPath())),
              sorted({asLogged(out, "edited.txt"), asLogged(out, "replaced.txt"), asLogged(out, "touched.txt")}));
}

TEST_F(UndoTrust, CopiesOfOlderLogsWithoutTheirStampAreDeletedOnlyWhileTheyMatchTheOriginal)
{
    const fs::path out = work() / "out";
    write("same.txt", "S");
    writeFile(out / "same.txt", "S");
    write("differs.txt", "original");
    writeFile(out / "differs.txt", "edited copy");
    writeFile(out / "orphan.txt", "only copy left"); // its original is gone
    const fs::path log =
        writeLog(record(FlattenMode::copy,
                        {entry(root / "same.txt", out / "same.txt"), entry(root / "differs.txt", out / "differs.txt"),
                         entry(root / "sub" / "orphan.txt", out / "orphan.txt")},
                        out));

    // Three outcomes from entries without a stamp: the equal copy is deleted, the differing one is
    // kept with an error, and the one without an original is moved back as the last of its
    // content.
    UndoOutcome undo = runUndo(log);

    EXPECT_EQ(undo.result.logs().size(), 3u) << ::testing::PrintToString(undo.messages());
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "same.txt", "same.txt"}, LogType::success));
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "orphan.txt", "orphan.txt"}, LogType::success));
    EXPECT_TRUE(oneLine(
        undo.result.logs(),
        {LogKind::undoFailed, "differs.txt", "differs.txt", "the copy differs from its original, so it is kept"},
        LogType::error));
    EXPECT_EQ(snapshot(out), (Files{{"differs.txt", "edited copy"}}));
    // sub did not exist, so undo made it for this file.
    EXPECT_EQ(readFile(root / "sub" / "orphan.txt"), "only copy left");
    EXPECT_EQ(readFile(root / "same.txt"), "S");
}

// --- restored means restored ------------------------------------------------------------------

TEST_F(UndoTrust, EntryWhoseFileIsGoneOrNoPlainFileIsAnErrorAndNothingIsTouched)
{
    // At the copies' places: nothing, a folder and, where a test can make one, a link.
    std::vector<std::string> names = {"gone.txt", "folder.txt"};
    if (canMakeLinks) {
        names.push_back("link.txt");
    }
    for (FlattenMode mode : {FlattenMode::move, FlattenMode::copy}) {
        SCOPED_TRACE(toString(mode));
        // Each mode starts from an empty source, because the round before left its files there.
        fs::remove_all(root);
        for (const std::string& name : names) {
            write(name, "original of a copy");
        }
        const fs::path out = work() / "out";
        fs::remove_all(out);
        fs::create_directories(out / "folder.txt");
        // The link's target lies outside the run's destination and is read again at the end, so an
        // undo that followed the link would be noticed.
        writeFile(work() / "target", "T");
        if (canMakeLinks) {
            fs::create_symlink(work() / "target", out / "link.txt");
        }
        // In a move run the originals are gone from the source. Removing them leaves the paths
        // free, so the error can only come from what lies at the target.
        if (mode == FlattenMode::move) {
            for (const std::string& name : names) {
                fs::remove(root / name);
            }
        }
        const Files rootBefore = snapshot(root);
        const Files outBefore = snapshot(out);
        std::vector<RecordEntry> entries;
        std::vector<Line> expected; // undo goes from the last entry to the first
        for (const std::string& name : names) {
            entries.push_back(entry(root / name, out / name));
            // Inserting at the front turns the order round: entries gone, folder, link are
            // expected as link, folder, gone.
            expected.insert(expected.begin(), noLongerAt(name, out));
        }
        const UndoRecord r = record(mode, entries, out);
        const fs::path log = writeLog(r);

        UndoOutcome undo = runUndo(log);

        EXPECT_EQ(undo.result.restored(), 0);
        EXPECT_EQ(undo.result.errors(), static_cast<std::int64_t>(names.size()));
        EXPECT_TRUE(linesAre(undo.result.logs(), expected));
        for (const LogLine line : undo.result.logs()) {
            EXPECT_EQ(line.type(), LogType::error);
        }
        EXPECT_EQ(snapshot(root), rootBefore);
        EXPECT_EQ(snapshot(out), outBefore);
        EXPECT_EQ(readFile(work() / "target"), "T");
        // The log is compared byte for byte. It is written anew even though nothing went back: the
        // entries keep their order, and the facts now say how many files the run placed, 3 with
        // the link and 2 without, and that an undo was partly done.
        UndoRecord kept = r;
        kept.facts = {};
        kept.facts.placed = static_cast<std::int64_t>(names.size());
        kept.facts.partlyUndone = true;
        EXPECT_EQ(readFile(log), detail::encodeUndoLog(kept)) << "every entry stays for the next undo";
    }
}

// --- overwrite: the later file first ---------------------------------------------------------

TEST_F(UndoTrust, OverwrittenPathWaitsForTheLaterFileAndTheNextUndoFinishesTheChain)
{
    write("sub1/a.jpg", "one");
    write("sub2/a.jpg", "two");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    const nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(entries.size(), 2u);
    const fs::path earlierSrc = pathFromUtf8(entries[0]["src"].get<std::string>());
    const fs::path laterSrc = pathFromUtf8(entries[1]["src"].get<std::string>());
    const std::string laterContent = readFile(root / "a.jpg");
    const std::string earlierContent = laterContent == "one" ? "two" : "one";
    // Blocks the second entry. The first cannot go on either, since root/a.jpg still holds the
    // later file and the earlier one is waiting in the trash.
    writeFile(laterSrc, "newcomer"); // the later file cannot go back

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.restored(), 0);
    // One path is taken, yet both entries fail: the earlier depends on the later one having left.
    EXPECT_EQ(undo.result.errors(), 2);
    EXPECT_EQ(readFile(root / "a.jpg"), laterContent) << "the later file is not taken for the earlier one";
    // Moving whatever lies at root/a.jpg would have put the later content at the earlier source.
    EXPECT_FALSE(fs::exists(earlierSrc));
    EXPECT_EQ(readJson(*run.result.undoLogPath())["entries"].size(), 2u);

    // With the path free the chain runs through: the later file goes back, the replaced one
    // returns from the trash to root/a.jpg and then goes to its own source.
    fs::rename(laterSrc, work() / "newcomer");
    UndoOutcome retry = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(retry.result.restored(), 2);
    EXPECT_EQ(retry.result.errors(), 0);
    EXPECT_EQ(readFile(laterSrc), laterContent);
    EXPECT_EQ(readFile(earlierSrc), earlierContent);
    EXPECT_FALSE(fs::exists(root / "a.jpg"));
    EXPECT_FALSE(fs::exists(*run.result.undoLogPath()));
}

TEST_F(UndoTrust, ReplacedFileThatCouldNotLeaveTheTrashIsBroughtBackByTheNextUndo)
{
    write("sub1/a.jpg", "one");
    write("sub2/a.jpg", "two");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    const nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(entries.size(), 2u);
    const fs::path earlierSrc = pathFromUtf8(entries[0]["src"].get<std::string>());
    const fs::path laterSrc = pathFromUtf8(entries[1]["src"].get<std::string>());
    const std::string laterContent = readFile(root / "a.jpg");

    {
        // Locks the folder in which the replaced file waits. The lock ends with this block, before
        // the second undo.
        const Unmovable lock(trashDir() / "files", replacedInTrash(*run.result.undoLogPath()));
        QM_REQUIRE_UNMOVABLE(lock);
        UndoOutcome undo = runUndo(*run.result.undoLogPath());
        // Nothing counts as restored, although the later file is already back at its source: its
        // entry is done only when the file it replaced has returned as well.
        EXPECT_EQ(undo.result.restored(), 0);
        EXPECT_EQ(undo.result.errors(), 2);
        EXPECT_TRUE(oneLine(undo.result.logs(),
                            {LogKind::undoFailed, "a.jpg", "a.jpg",
                             ErrorCheck::startingWith("the file it replaced could not come back from the trash: ")},
                            LogType::error));
        EXPECT_EQ(readFile(laterSrc), laterContent);
        EXPECT_FALSE(fs::exists(earlierSrc));
    }

    UndoOutcome retry = runUndo(*run.result.undoLogPath());
    // The later entry is reported first and finishes without its file moving again, since that was
    // at its source already. The earlier file then goes back from root/a.jpg.
    EXPECT_TRUE(
        linesAre(retry.result.logs(), {{LogKind::restored, "a.jpg", "a.jpg"}, {LogKind::restored, "a.jpg", "a.jpg"}}));
    EXPECT_EQ(readFile(laterSrc), laterContent);
    EXPECT_EQ(readFile(earlierSrc), laterContent == "one" ? "two" : "one");
    EXPECT_FALSE(fs::exists(root / "a.jpg"));
    EXPECT_FALSE(fs::exists(*run.result.undoLogPath()));
}

// --- within the run's folders -----------------------------------------------------------------

TEST_F(UndoTrust, EntryOutsideTheRunsFoldersIsRefusedAndTouchesNothing)
{
    // The snapshots below cover the whole work folder, so a change beyond both the source and the
    // destination shows as well.
    const fs::path out = work() / "out";
    writeFile(out / "inside.txt", "I");
    writeFile(work() / "victim.txt", "V");
    // Has the content of the victim outside. By content alone that file would pass for a copy to
    // be deleted, so only the check of the folders can save it.
    write("victim.txt", "V");
    write("moved.txt", "M");
    const CurrentFolderGuard here(work()); // relative paths in a log land inside the snapshot
    struct Case {
        const char* label;
        FlattenMode mode;
        RecordEntry bad;
    };
    // The copy cases aim at the target, which undo would delete, and the move cases at the
    // original path, which undo would write. Each side is tried with a plain outside path, one
    // with ".." and a relative one. out/../victim.txt begins with the destination as text and
    // still names a file beside it.
    const Case cases[] = {
        {"copy deleting a file beyond the destination", FlattenMode::copy,
         entry(root / "victim.txt", work() / "victim.txt")},
        {"copy target reached by ..", FlattenMode::copy, entry(root / "victim.txt", out / ".." / "victim.txt")},
        {"copy target given relative", FlattenMode::copy, entry(root / "victim.txt", "victim.txt")},
        {"move back beyond the root", FlattenMode::move,
         entry(work() / "elsewhere" / "deep" / "moved.txt", root / "moved.txt")},
        {"move back reached by ..", FlattenMode::move,
         entry(root / ".." / "elsewhere" / "moved.txt", root / "moved.txt")},
        {"move back given relative", FlattenMode::move, entry("elsewhere/moved.txt", root / "moved.txt")},
#ifdef _WIN32 // forms relative to a drive's current folder or to its root
        {"copy target relative to the drive", FlattenMode::copy,
         entry(root / "victim.txt", work().root_name() / "victim.txt")},
        {"copy target from the drive's root", FlattenMode::copy,
         entry(root / "victim.txt", work().root_directory() / work().relative_path() / "victim.txt")},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Files before = snapshot(work());
        // A copy run has its own destination, while the move cases describe a run in place.
        const UndoRecord r = record(c.mode, {c.bad}, c.mode == FlattenMode::copy ? out : root);
        const fs::path log = writeLog(r);

        UndoOutcome undo = runUndo(log);

        EXPECT_EQ(undo.result.restored(), 0);
        EXPECT_EQ(undo.result.errors(), 1);
        EXPECT_TRUE(linesAre(undo.result.logs(),
                             {{LogKind::undoFailed, fs::path(c.bad.dest).filename().string(),
                               fs::path(c.bad.src).filename().string(), "it lies outside the run's folders"}}));
        EXPECT_EQ(snapshot(work()), before);
        // Refused before any folder on the way is made, not only before the file is moved.
        EXPECT_FALSE(fs::exists(work() / "elsewhere"));
        // A failed entry keeps its log on disk, so the test removes it before the next case.
        fs::remove(log);
    }
}

TEST_F(UndoTrust, RawBytesThatDoNotMatchTheReadablePathAreIgnored)
{
    // The log written below gives two different originals for this file: the readable src says
    // sub, the raw form says other. Both lie inside the root, so the check of the folders would
    // not tell them apart.
    write("a.txt", "A");
    // The raw form is the native text's units in hex: bytes on POSIX, UTF-16 units on Windows.
    const fs::path other = root / "other" / "a.txt";
    std::string hex;
    for (const auto unit : other.native()) {
        static const char digits[] = "0123456789abcdef";
        // Made unsigned first, because a plain char may be signed and a byte above 127 would be
        // negative.
        const auto value = static_cast<std::make_unsigned_t<fs::path::value_type>>(unit);
        // Starts at the highest four bits of the unit. For a byte the shifts are 4 and 0, so 'a'
        // (0x61) gives "61"; a 16-bit unit takes 12, 8, 4 and 0.
        for (int shift = 8 * sizeof value - 4; shift >= 0; shift -= 4) {
            hex += digits[(value >> shift) & 15];
        }
    }
    nlohmann::ordered_json e;
    e["src"] = utf8FromPath(root / "sub" / "a.txt");
    e["dest"] = utf8FromPath(root / "a.txt");
    e["mode"] = "move";
    e["srcRaw"] = hex;
    const std::string text = "{\"mode\":\"move\",\"root\":" + jsonPath(root) + ",\"dest\":" + jsonPath(root) +
                             ",\"entries\":[" + e.dump() + "]}";
    writeFile(logDir() / "undo_1.json", text);

    UndoOutcome undo = runUndo(logDir() / "undo_1.json");

    EXPECT_TRUE(
        linesAre(undo.result.logs(), {{LogKind::restored, asLogged(root, "a.txt"), asLogged(root, "sub/a.txt")}}));
    // The file went where the readable path says, and the folder other was not made.
    EXPECT_EQ(snapshot(root), (Files{{"sub/", ""}, {"sub/a.txt", "A"}}));
}

TEST_F(UndoTrust, FoldersAreMadeOnlyBelowTheRootNeverThroughALinkAndUnrecordedOnesTakeTheirParentsMode)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    // A mode that differs both from the usual 0755 and from the 0700 that the mask below would
    // leave, so an inherited mode can be recognised.
    fs::permissions(root, fs::perms(0750));
    write("a.txt", "A");
    write("b.txt", "B");
    const fs::path outside = work() / "outside";
    fs::create_directories(outside);
    // By its name the link lies inside the root, but a folder made below it would end up outside.
    fs::create_symlink(outside, root / "linked");
    UndoRecord r = record(FlattenMode::move, {entry(root / "new" / "deep" / "a.txt", root / "a.txt"),
                                              entry(root / "linked" / "sub" / "b.txt", root / "b.txt")});
    // Neither of these may be made: one lies beside the root, the other behind the link.
    r.folders = {{work() / "beside", 0700, 0, true}, {root / "linked" / "gone", 0700, 0, true}};
    // Under this mask a folder made with 0750 comes out as 0700. The 0750 expected below therefore
    // has to be set in a step of its own.
    const UmaskGuard mask(0077);

    UndoOutcome undo = runUndo(writeLog(r));

    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "a.txt", "a.txt"}, LogType::success));
    EXPECT_TRUE(oneLine(undo.result.logs(),
                        {LogKind::undoFailed, "b.txt", "b.txt",
                         "could not make the folder " + (root / "linked").string() + ": Not a directory"},
                        LogType::error));
    // The recorded folder behind the link is only a warning, since no file depends on it. It names
    // the link, where the way down stops being a real folder.
    EXPECT_TRUE(oneLine(undo.result.logs(),
                        {LogKind::folderNotRemade, (root / "linked").string(), {}, "Not a directory"},
                        LogType::warning));
    EXPECT_EQ(readFile(root / "new" / "deep" / "a.txt"), "A");
    EXPECT_EQ(modeOf(root / "new"), 0750u);
    EXPECT_EQ(modeOf(root / "new" / "deep"), 0750u);
    EXPECT_EQ(readFile(root / "b.txt"), "B");
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing is made or put through the link";
    EXPECT_FALSE(fs::exists(work() / "beside")) << "a recorded folder beside the root is not the run's to make";
}

// --- the user's own logs only -----------------------------------------------------------------

#ifndef _WIN32
TEST_F(UndoTrust, LogsOthersCouldHaveWrittenAreRefusedWithNothingTouched)
{
    const fs::path out = work() / "out";
    write("a.txt", "A");
    writeFile(out / "a.txt", "A"); // a trusted undo would delete this copy
    const std::string text =
        detail::encodeUndoLog(record(FlattenMode::copy, {entry(root / "a.txt", out / "a.txt")}, out));
    TempTree shared;
    fs::permissions(shared.path(), fs::perms(01777));
    // Holds the real log behind the link in a folder with nothing else wrong, so that the link
    // itself is the reason for the refusal.
    TempTree own;
    struct Case {
        const char* label;
        // A function, because the log has to be planted inside the loop, after the log folder was
        // made anew for the case.
        std::function<fs::path()> plant; ///< writes the log, returns its path
        bool needsRoot;
        std::string named; ///< what the refusal names
    };
    const fs::path logPath = logDir() / "undo_1.json";
    // The cases vary the folder, the log file, a link and the place, one at a time. Their
    // functions capture the locals above by reference and are called while those still exist.
    const Case cases[] = {
        {"log folder writable by its group",
         [&] {
             writeFile(logPath, text);
             fs::permissions(logDir(), fs::perms(0770));
             return logPath;
         },
         false, logDir().string()},
        {"log folder writable by all",
         [&] {
             writeFile(logPath, text);
             fs::permissions(logDir(), fs::perms(0777));
             return logPath;
         },
         false, logDir().string()},
        {"log folder of another user",
         [&] {
             writeFile(logPath, text);
             // Closed to everyone but its owner, which leaves the owner as the only ground for
             // refusing.
             fs::permissions(logDir(), fs::perms(0700));
             giveTo(logDir(), nobody);
             return logPath;
         },
         true, logDir().string()},
        {"log writable by its group",
         [&] {
             writeFile(logPath, text);
             fs::permissions(logPath, fs::perms(0660));
             return logPath;
         },
         false, logPath.string()},
        {"log of another user",
         [&] {
             writeFile(logPath, text);
             giveTo(logPath, nobody);
             return logPath;
         },
         true, logPath.string()},
        {"log that is a link",
         [&] {
             writeFile(own / "real.json", text);
             fs::create_symlink(own / "real.json", logPath);
             return logPath;
         },
         false, logPath.string()},
        {"log given from a shared folder",
         [&] {
             writeFile(shared / "undo_1.json", text);
             return shared / "undo_1.json";
         },
         false, shared.path().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Passes over the case instead of skipping the test, so the others still run for an
        // ordinary user.
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        // The case before changed the mode, the owner or the log itself, so the folder is built
        // again. Its mode is set separately because the umask has a say when a folder is made.
        fs::remove_all(logDir());
        fs::create_directories(logDir());
        fs::permissions(logDir(), fs::perms(0700));
        const fs::path log = c.plant();
        const Files before = snapshot(work());

        EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
        try {
            runUndo(log);
            // Reached only if no exception came. It records a failure and throws nothing, so the
            // catch below cannot hide it.
            ADD_FAILURE() << "the log was applied";
        } catch (const FlattenError& error) {
            // The refusal has to name what is at fault, in quotes: the folder when its owner or
            // mode is wrong, otherwise the log. EXPECT_THROW could not look at the text.
            EXPECT_NE(std::string(error.what()).find("\"" + c.named + "\""), std::string::npos) << error.what();
        }
        EXPECT_EQ(snapshot(work()), before);
        EXPECT_EQ(readFile(log), text);
        if (::geteuid() == 0) {
            giveTo(logDir(), 0);
        }
        // This log lies outside the log folder, which the start of the next round clears, so it is
        // removed here. For the other cases there is nothing to remove, which is no error.
        fs::remove(shared / "undo_1.json");
    }
}

TEST_F(UndoTrust, LogPlantedByAnotherUserNeverDeletesARootOnlyFile)
{
    QM_REQUIRE_ROOT();
    const fs::path secret = work() / "secret";
    writeFile(secret / "key", "root only");
    fs::permissions(secret / "key", fs::perms(0600));
    // The same content as the protected file, so that the log planted below describes a copy undo
    // would normally delete.
    writeFile(root / "key", "root only");
    fs::create_directories(logDir());
    fs::permissions(logDir(), fs::perms(0777));
    const fs::path planted = logDir() / "undo_9999999999999.json";
    // Everything in the log agrees: the target lies in the recorded destination and matches its
    // original. Its owner and the open folder are all that speaks against it.
    writeFile(planted, detail::encodeUndoLog(record(FlattenMode::copy, {entry(root / "key", secret / "key")}, secret)));
    giveTo(planted, nobody);

    // At this point both the folder and the log give a reason to refuse; after the folder is
    // closed below, only the log's owner does.
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
    EXPECT_THROW(runUndo(planted), FlattenError);
    fs::permissions(logDir(), fs::perms(0700)); // even in a closed folder, the log stays another user's
    EXPECT_FALSE(FlattenService::getLatestUndoLog().has_value());
    EXPECT_THROW(runUndo(planted), FlattenError);
    EXPECT_EQ(readFile(secret / "key"), "root only");
}
#else
TEST_F(UndoTrust, LogsOthersCouldHaveWrittenAreRefusedWithNothingTouched)
{
    GTEST_SKIP() << "not on Windows: who may write a log is told there by access lists, not by owners and mode bits";
}

TEST_F(UndoTrust, LogPlantedByAnotherUserNeverDeletesARootOnlyFile)
{
    GTEST_SKIP() << "not on Windows: needs files of another user (chown)";
}
#endif

// --- folders as the run found them ------------------------------------------------------------

TEST_F(UndoTrust, FoldersComeBackWithTheirModesAndTimesEmptyOnesToo)
{
    write("private/a.txt", "A");
    write("open/b.txt", "B");
    fs::create_directories(root / "private" / "empty");
    // The odd nanoseconds are there to show rounding: a time kept only to the microsecond would
    // lose the 789 here and the 1 in the next value.
    const std::int64_t privateTime = 1'500'000'000'123'456'789;
    const std::int64_t emptyTime = 1'400'000'000'000'000'001;
    fs::permissions(root / "private" / "empty", fs::perms(0750));
    fs::permissions(root / "private", fs::perms(0700));
    fs::permissions(root / "open", fs::perms(0755));
    // The times come after all files and folders are made, because adding an entry changes the
    // time of the folder that holds it.
    setMtimeNs(root / "private" / "empty", emptyTime);
    setMtimeNs(root / "private", privateTime);
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    ASSERT_FALSE(fs::exists(root / "private"));
    // Set after the run, so that it bears on the undo alone. It would cut 0750 and 0755 down to
    // 0700.
    const UmaskGuard mask(0077);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.errors(), 0) << ::testing::PrintToString(undo.messages());
    EXPECT_EQ(
        snapshot(root),
        (Files{{"private/", ""}, {"private/a.txt", "A"}, {"private/empty/", ""}, {"open/", ""}, {"open/b.txt", "B"}}));
    EXPECT_EQ(modeOf(root / "private"), keptFolderMode(0700u));
    EXPECT_EQ(modeOf(root / "private" / "empty"), keptFolderMode(0750u));
    EXPECT_EQ(modeOf(root / "open"), keptFolderMode(0755u));
    // Holds only if undo sets the time after a.txt and empty are back inside, since putting them
    // there changes it.
    EXPECT_EQ(mtimeNs(root / "private"), asKept(privateTime));
    EXPECT_EQ(mtimeNs(root / "private" / "empty"), asKept(emptyTime));
}

// --- journals of runs that died ---------------------------------------------------------------

TEST_F(UndoTrust, JournalOfADeadMoveRunUndoesWhatMovedAndPassesOverWhatNeverLeft)
{
    write("sub/stayed.txt", "S"); // never left: still at its place
    write("sub/never.txt", "N");  // the same
    write("moved.txt", "M");      // the run moved it, then died before writing so
    write("done.txt", "D");       // moved and confirmed
    write("sub/copied.txt", "C"); // copied across file systems, the original not yet deleted
    write("copied.txt", "C");
    // Same content and same time as the original, as a finished copy across file systems would
    // have. Together with the temporary name in its entry this marks it as the run's.
    setMtimeNs(root / "copied.txt", mtimeNs(root / "sub" / "copied.txt"));
    write("sub/lookalike.txt", "L"); // the same bytes at the target, but not the original's copy
    write("lookalike.txt", "L");
    // One nanosecond off is enough: the content is equal, but a copy made by the run would have
    // its original's time.
    setMtimeNs(root / "lookalike.txt", mtimeNs(root / "sub" / "lookalike.txt") - 1);
    write("sub/twin.txt", "T"); // its rename met the twin at the target (taken) and left nothing
    write("twin.txt", "T");
    // Content and time match just as for copied.txt. The difference is in the entry, which names
    // no temporary file: that means a rename, and after a rename the original would not still be
    // there.
    setMtimeNs(root / "twin.txt", mtimeNs(root / "sub" / "twin.txt"));
    write("keep.part", "user's own file named like a leftover");
    write(".quillmere-abc123.part", "leftover of a cross-device copy");
    RecordEntry stayed = entry(root / "sub" / "stayed.txt", root / "stayed.txt");
    // The named file exists and has the form of the run's temporary files, so undo deletes it; it
    // is not in the final snapshot.
    stayed.part = root / ".quillmere-abc123.part";
    RecordEntry decoy = entry(root / "sub" / "never.txt", root / "never.txt");
    // The entry names the user's own file as its leftover. It lacks the form of a temporary name,
    // so it must stay even though the journal points to it.
    decoy.part = root / "keep.part";
    RecordEntry copied = entry(root / "sub" / "copied.txt", root / "copied.txt");
    copied.part = root / ".quillmere-c0ffee.part"; // a copy across file systems names its file first
    RecordEntry lookalike = entry(root / "sub" / "lookalike.txt", root / "lookalike.txt");
    lookalike.part = root / ".quillmere-5eed.part";
    UndoRecord r = record(FlattenMode::move, {entry(root / "sub" / "done.txt", root / "done.txt"),
                                              entry(root / "sub" / "moved.txt", root / "moved.txt"), decoy, stayed,
                                              copied, lookalike, entry(root / "sub" / "twin.txt", root / "twin.txt")});
    // sub is still there, so only was-empty has to be made again.
    r.folders = {{root / "sub", 0700, 0, false}, {root / "sub" / "was-empty", 0750, 0, false}};
    // Only done.txt is confirmed. For the other six undo has to find out from the disk what the
    // run had got to.
    const fs::path journal = writeJournal(r, {true, false, false, false, false, false, false});
    writeFile(logDir() / ".quillmere-0123456789ab.part", "the finished log the run was putting in place");
    // Carries the journal's own name and number, so it is known as the log of that dead run.
    writeFile(logDir() / "undo_2.json.part", "{\"mode\":\"move\",\"entries\":[ the log the run was writing");

    UndoOutcome undo = runUndo(journal);

    // Backwards through seven entries, with lines for three. copied.txt still had its original, so
    // its copy is deleted; moved.txt and done.txt are moved back.
    EXPECT_TRUE(linesAre(undo.result.logs(), {{LogKind::restored, "copied.txt", "copied.txt"},
                                              {LogKind::restored, "moved.txt", "moved.txt"},
                                              {LogKind::restored, "done.txt", "done.txt"}}))
        << "what never left is passed over without a line";
    EXPECT_EQ(undo.result.restored(), 3);
    EXPECT_EQ(undo.result.errors(), 0);
    // The opening call and one for each of the seven entries: those passed over without a line
    // still count as progress.
    EXPECT_EQ(undo.progress.size(), 8u);
    EXPECT_EQ(snapshot(root), (Files{{"keep.part", "user's own file named like a leftover"},
                                     {"lookalike.txt", "L"},
                                     {"sub/", ""},
                                     {"sub/copied.txt", "C"},
                                     {"sub/done.txt", "D"},
                                     {"sub/lookalike.txt", "L"},
                                     {"sub/moved.txt", "M"},
                                     {"sub/never.txt", "N"},
                                     {"sub/stayed.txt", "S"},
                                     {"sub/twin.txt", "T"},
                                     {"sub/was-empty/", ""},
                                     {"twin.txt", "T"}}))
        << "a twin at the target of a rename that never happened is another file, and stays";
    EXPECT_EQ(modeOf(root / "sub" / "was-empty"), keptFolderMode(0750u)) << "a journal's missing folders come back";
    EXPECT_TRUE(logFiles().empty()) << "the journal is used up, and the temporary file of its log with it";
}

TEST_F(UndoTrust, NextRunRemovesTheLogADeadRunWasWritingAndKeepsItsJournalForUndo)
{
    write("sub/moved.txt", "M");
    const UndoRecord r = record(FlattenMode::move, {entry(root / "sub" / "moved.txt", root / "moved.txt")});
    // No process holds this journal open, which is what makes its run a dead one.
    const fs::path journal = writeJournal(r, {false}, "undo_3.journal");
    // Shares the name undo_3 with the journal; that ties the half-written log to the dead run.
    const fs::path unfinished = logDir() / "undo_3.json.part";
    writeFile(unfinished, "{\"mode\":\"move\",\"entries\":[ cut short");
    const fs::path othersLog = logDir() / "undo_4.json.part"; // no dead journal of its own: not this run's to judge
    writeFile(othersLog, "another run's log");
    write("other/b.txt", "B");

    // An ordinary run in the same folder with a file of its own to place. It tidies up the log
    // folder but does not undo what the dead run did.
    const RunOutcome run = runFlatten(options());

    EXPECT_EQ(run.result.errors(), 0);
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_TRUE(fs::exists(othersLog));
    EXPECT_TRUE(fs::exists(journal)) << "the dead run's files still go back with undo";
}

TEST_F(UndoTrust, JournalOfADeadCopyRunDeletesOnlyCopiesThatMatchAndKeepsTheRestAsAFinishedLog)
{
    const fs::path out = work() / "out";
    for (const char* name : {"never.txt", "same.txt", "differs.txt", "done.txt"}) {
        write(name, std::string("original ") + name);
    }
    writeFile(out / "same.txt", "original same.txt");
    setMtimeNs(out / "same.txt", mtimeNs(root / "same.txt")); // a copy takes its original's time
    writeFile(out / "differs.txt", "not the run's copy");
    writeFile(out / "done.txt", "original done.txt");
    RecordEntry done = entry(root / "done.txt", out / "done.txt");
    // With size and time recorded, this copy is judged by its stamp. The other three entries have
    // none and are compared with their originals.
    done.facts.size = static_cast<std::int64_t>(fs::file_size(out / "done.txt"));
    done.facts.mtime = mtimeNs(out / "done.txt");
    const UndoRecord r =
        record(FlattenMode::copy,
               {done, entry(root / "differs.txt", out / "differs.txt"), entry(root / "same.txt", out / "same.txt"),
                entry(root / "never.txt", out / "never.txt")},
               out);
    const fs::path journal = writeJournal(r, {true, false, false, false}, "undo_77.journal");

    UndoOutcome undo = runUndo(journal);

    // Backwards from never.txt, which has no line: its copy was never confirmed and is not there,
    // so there is nothing to undo. For a confirmed entry a file that is gone would be an error.
    EXPECT_TRUE(linesAre(undo.result.logs(), {{LogKind::restored, "same.txt", "same.txt"},
                                              {LogKind::undoFailed, "differs.txt", "differs.txt",
                                               "the copy differs from its original, so it is kept"},
                                              {LogKind::restored, "done.txt", "done.txt"}}));
    EXPECT_EQ(snapshot(out), (Files{{"differs.txt", "not the run's copy"}}));
    EXPECT_FALSE(fs::exists(journal));
    // What failed moves from the journal into a finished log of the same number, undo_77, and the
    // journal goes.
    const fs::path kept = logDir() / "undo_77.json";
    ASSERT_EQ(logFiles(), std::vector<fs::path>{kept});
    EXPECT_EQ(entryTargets(kept), std::vector<std::string>{utf8FromPath(out / "differs.txt")})
        << "as the journal names it";
    EXPECT_EQ(FlattenService::getLatestUndoLog(), kept);

    UndoOutcome retry = runUndo(kept);
    EXPECT_EQ(retry.result.errors(), 1);
    EXPECT_EQ(readFile(out / "differs.txt"), "not the run's copy")
        << "the kept entry is still not taken for the run's copy";
}

TEST_F(UndoTrust, JournalOfARunStillGoingIsRefusedNotOfferedAndItsTemporaryFilesStay)
{
    write("a.txt", "A");
    // A finished log a minute old. The journal below is newer, so getting this one back shows that
    // the journal was left out and not merely outranked.
    const fs::path older = writeLog(record(FlattenMode::move, {}), "undo_1.json");
    fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::seconds(60));
    const fs::path journalPath = logDir() / "undo_5.journal";
    // Holds the journal open and locked within this process, which is how undo sees a run that is
    // still going.
    fileops::LockedAppendFile journal;
    // create and append return an error, so false means success.
    ASSERT_FALSE(journal.create(journalPath));
    ASSERT_FALSE(journal.append(detail::encodeJournalHead(FlattenMode::move, root, root) +
                                detail::encodeJournalEntry(entry(root / "sub" / "a.txt", root / "a.txt"))));

    EXPECT_EQ(FlattenService::getLatestUndoLog(), older);
    try {
        runUndo(journalPath);
        ADD_FAILURE() << "the journal was applied";
    } catch (const FlattenError& error) {
        EXPECT_NE(std::string(error.what()).find("is still being written by a run that is going"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(readFile(root / "a.txt"), "A");
    EXPECT_TRUE(fs::exists(journalPath));

    // A dead run's journal of another folder is undone meanwhile (one of the same folder waits for
    // the going run); the log folder's temporary file may be the going run's.
    const fs::path temporary = logDir() / ".quillmere-0123456789ab.part";
    writeFile(temporary, "a log being written");
    // A run over another folder, with no entries: its undo does not get in the way of the one that
    // is going.
    UndoRecord elsewhere = record(FlattenMode::move, {});
    elsewhere.root = elsewhere.dest = work() / "elsewhere";
    EXPECT_THROW(runUndo(writeJournal(record(FlattenMode::move, {}), {}, "undo_2.journal")), FlattenError);
    runUndo(writeJournal(elsewhere, {}, "undo_3.journal"));
    EXPECT_TRUE(fs::exists(temporary));

    // Closing gives up the lock, just as the end of a process would, and from here on the journal
    // counts as left behind.
    journal.close();
    EXPECT_EQ(FlattenService::getLatestUndoLog(), journalPath) << "a journal left by a dead run is the newest";
    writeFile(logDir() / "undo_5.json", detail::encodeUndoLog(record(FlattenMode::move, {})));
    // Half a minute old: newer than undo_1.json but older than the journal. By time alone the
    // journal would still win, so it has to be passed over for its finished log.
    fs::last_write_time(logDir() / "undo_5.json", fs::file_time_type::clock::now() - std::chrono::seconds(30));
    EXPECT_EQ(FlattenService::getLatestUndoLog(), logDir() / "undo_5.json")
        << "a journal whose run finished its log is not";
}

// --- a whole round trip -----------------------------------------------------------------------

/// Every entry below `dir` with what undo must give back: kind, permission bits, and for files
/// their content and modification time.
std::map<std::string, std::string> treeState(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    // The iterator goes into subfolders but does not follow links to folders, so the walk stays
    // below dir.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string rel = genericUtf8(p.lexically_relative(dir));
        std::ostringstream state;
        // A file reads like "644 1000000000000000000 content 3": mode in octal, time, content. The
        // stream is set back to decimal after the mode.
        state << std::oct << modeOf(p) << std::dec;
        if (fs::is_directory(it->symlink_status())) {
            // A folder is recorded by its mode alone and its time is not compared; the slash keeps
            // it apart from a file of the same name.
            out[rel + "/"] = state.str();
        } else {
            out[rel] = state.str() + " " + std::to_string(mtimeNs(p)) + " " + readFile(p);
        }
    }
    return out;
}

TEST_F(UndoTrust, FlattenInPlaceThenUndoGivesBackTheSameTreeOnRandomTrees)
{
    const char* folderNames[] = {"a", "b", "x y", "caf\xC3\xA9"};
    const char* fileNames[] = {"a.jpg", "b.txt", "c.pdf", "d", "e.mp3", "f.zip"};
    const char* categories[] = {"Images", "Videos", "Audio", "Documents", "Archives", "Others"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A fixed seed gives the same numbers on each run, so the seed in the trace is enough to
        // repeat a failing tree.
        std::mt19937 random(seed);
        ASSERT_FALSE(fileops::removeAll(root)); // the seam also takes read-only files
        fs::create_directories(root);
        // The root is at index 0, and each new folder goes below one picked from those so far, so
        // the depth varies. The same folder can be picked twice and then stands in the list twice.
        std::vector<fs::path> folders = {root};
        for (int i = 0; i < 8; ++i) {
            const fs::path folder = folders[random() % folders.size()] / pathFromUtf8(folderNames[random() % 4]);
            fs::create_directories(folder);
            folders.push_back(folder);
        }
        for (int i = 0; i < 14; ++i) {
            const fs::path file = folders[random() % folders.size()] / fileNames[random() % 6];
            // Two picks can meet at one path. The first file stays, so a tree may hold fewer than
            // 14.
            if (fs::exists(file)) {
                continue;
            }
            writeFile(file, "content " + std::to_string(i));
            fs::permissions(file, fs::perms(fileModes[random() % std::size(fileModes)]));
            // The random part spreads the times over about 4'295 seconds, and the index changes
            // the last digits. It is widened to 64 bits before the multiplication, which 32 bits
            // could not hold.
            setMtimeNs(file, 1'000'000'000'000'000'000 + static_cast<std::int64_t>(random()) * 1'000 + i);
        }
        // Counts from the last index down to 1: the test comes before the decrement, so i = 2
        // enters the body as 1 and then the loop ends. The root at index 0 keeps its mode.
        for (std::size_t i = folders.size(); i-- > 1;) {
            fs::permissions(folders[i], fs::perms(folderModes[random() % std::size(folderModes)]));
        }
        // Taken after the last mode and time are set, so it is exactly what the run finds.
        const auto before = treeState(root);
        FlattenOptions o = options();
        o.organizeByCategory = random() % 2;
        // Odd seeds copy and even seeds move, which makes six rounds of each.
        o.mode = seed % 2 ? FlattenMode::copy : FlattenMode::move;
        // Overwrites in about one round of three. Undo then also has to fetch the replaced files
        // from the trash to arrive at the same tree.
        o.conflictStrategy = random() % 3 == 0 ? ConflictStrategy::overwrite : ConflictStrategy::autoRename;

        RunOutcome run = runFlatten(o);
        ASSERT_EQ(run.result.errors(), 0) << ::testing::PrintToString(run.messages());
        ASSERT_TRUE(run.result.undoLogPath().has_value());
        UndoOutcome undo = runUndo(*run.result.undoLogPath());

        EXPECT_EQ(undo.result.errors(), 0) << ::testing::PrintToString(undo.messages());
        auto after = treeState(root);
        for (const char* category : categories) {
            // The run's own category folders stay behind, empty.
            const std::string key = std::string(category) + "/";
            // Left out of the comparison only when the folder is new and empty. One with a file
            // still in it stays in the map and makes the comparison fail.
            if (!before.count(key) && after.count(key) && fs::is_empty(root / category)) {
                after.erase(key);
            }
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(logFiles().empty());
    }
    EXPECT_FALSE(fileops::removeAll(root));
}

} // namespace
} // namespace qmtest
