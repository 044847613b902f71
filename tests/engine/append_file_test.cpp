// The record files a run appends to as it goes: every append is in the file at once (a run killed
// after it leaves it there), the file ends exactly where the appends did once closed, and a file
// system with no room fails an append instead of killing the process.

#include "engine_test_support.h"

#include "platform/file_ops.h"
#include "record/undo_journal.h"
#include "record/undo_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace {

using namespace quillmere;
using namespace qmtest;
using fileops::AppendStyle;
using fileops::LockedAppendFile;

/// Lines of a few dozen bytes each, some of them long enough to cross the end of a reserved stretch.
std::vector<std::string> recordLines(std::size_t bytes)
{
    std::vector<std::string> lines;
    for (std::size_t total = 0, i = 0; total < bytes; ++i) {
        std::string line = "{\"entry\":" + std::to_string(i) + "}\n";
        if (i % 997 == 0) {
            line.insert(1, std::string(70000, 'x'));
        }
        total += line.size();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string withoutTrailingZeros(std::string text)
{
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

class AppendFile : public EngineTest, public ::testing::WithParamInterface<AppendStyle> {};

TEST_P(AppendFile, EveryAppendIsInTheFileAtOnceAndTheClosedFileEndsWithTheLast)
{
    const fs::path path = root / "record";
    const std::vector<std::string> lines = recordLines(3 * fileops::appendReserve + 12345);
    std::string expected;
    LockedAppendFile file;
    ASSERT_FALSE(file.create(path, GetParam()));
    EXPECT_TRUE(fileops::isLockedForAppend(path));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_FALSE(file.append(lines[i]));
        expected += lines[i];
        if (i % 5000 == 0 || i + 1 == lines.size()) {
            // What another process reads now: the text so far, perhaps followed by the reserve.
            const std::string seen = readFile(path);
            ASSERT_EQ(withoutTrailingZeros(seen), expected) << "after line " << i;
            ASSERT_LE(seen.size(), expected.size() + fileops::appendReserve);
        }
    }
    ASSERT_FALSE(file.sync());
    file.close();
    EXPECT_FALSE(fileops::isLockedForAppend(path));
    EXPECT_EQ(readFile(path), expected) << "closed, the file ends where the appends did";
}

INSTANTIATE_TEST_SUITE_P(Styles, AppendFile, ::testing::Values(AppendStyle::writes, AppendStyle::manySmall),
                         [](const auto& style) { return style.param == AppendStyle::writes ? "Writes" : "ManySmall"; });

// A run that died after marking its journal finished, before closing it, left the reserve behind
// the mark: the journal is still one whose run finished, and its prepared log takes its place.
TEST_F(EngineTest, JournalMarkedFinishedBeforeItsReserveIsStillFinished)
{
    const fs::path journal = logDir() / "undo_7.journal";
    const fs::path log = logDir() / "undo_7.json";
    fs::create_directories(logDir());
    writeFile(journal, detail::encodeJournalHead(FlattenMode::move, root, root) + detail::encodeJournalFinished() +
                           std::string(fileops::appendReserve - 10, '\0'));
    writeFile(logDir() / "undo_7.json.part", "{\"mode\":\"move\"}");

    EXPECT_EQ(detail::settleJournal(journal), detail::JournalState::settled);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(readFile(log), "{\"mode\":\"move\"}");
}

#ifndef _WIN32
// Room for the first reserved stretch and little more: the second cannot be reserved, appends
// go on as writes, and the one that finds the disk full fails with that, the process alive.
TEST_F(EngineTest, RecordOnAFullFileSystemFailsTheAppendAndKeepsWhatFitted)
{
    const fs::path mount = root / "small";
    fs::create_directories(mount);
    if (::geteuid() != 0 || ::mount("qm-test", mount.c_str(), "tmpfs", 0, "size=1536k") != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount};

    LockedAppendFile file;
    ASSERT_FALSE(file.create(mount / "record", AppendStyle::manySmall));
    const std::string line = std::string(4095, 'y') + "\n";
    std::string accepted;
    std::error_code ec;
    while (accepted.size() < 4 * fileops::appendReserve && !(ec = file.append(line))) {
        accepted += line;
    }
    EXPECT_EQ(ec, std::errc::no_space_on_device);
    EXPECT_GE(accepted.size(), fileops::appendReserve) << "the first stretch was reserved and filled";
    file.close();
    const std::string kept = readFile(mount / "record");
    EXPECT_TRUE(kept.starts_with(accepted)) << "every append that succeeded is in the file";
    EXPECT_LE(kept.size(), accepted.size() + line.size());
}
#endif

} // namespace
