// The output log's compact store: lines read back as added, across blocks, and stay put.

#include "quillmere/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace quillmere;

TEST(LogLines, KeepsEveryLineAndItsTypeAcrossBlocksAndLinesLongerThanABlock)
{
    std::vector<LogEntry> added;
    for (int i = 0; i < 20000; ++i) {
        // Plain lines fill many blocks; now and then an empty one or one bigger than a block.
        std::string message = i % 997 == 0 ? std::string(100000 + i, 'x') : "Moved: file" + std::to_string(i);
        if (i % 1000 == 1) {
            message.clear();
        }
        added.emplace_back(std::move(message), static_cast<LogType>(i % 4));
    }
    LogLines lines;
    std::vector<LogLine> readEarly;
    for (const LogEntry& entry : added) {
        lines.add(entry);
        readEarly.push_back(lines.back());
    }

    ASSERT_EQ(lines.size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        ASSERT_EQ(lines[i], added[i]) << "line " << i;
        // A line read while the log was still growing still reads the same.
        ASSERT_EQ(readEarly[i], added[i]) << "line " << i;
    }
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), added.begin(), added.end(),
                           [](const LogLine& line, const LogEntry& entry) { return line == entry; }));

    const LogLines copy = lines;
    EXPECT_EQ(copy, lines);
    LogLines joined{LogEntry("first", LogType::info)};
    joined.append(copy);
    EXPECT_EQ(joined.size(), lines.size() + 1);
    EXPECT_EQ(joined[1], added.front());
    EXPECT_EQ(joined.back(), added.back());
    EXPECT_NE(joined, lines);

    joined.clear();
    EXPECT_TRUE(joined.empty());
    EXPECT_EQ(joined.begin(), joined.end());
}

TEST(LogLines, GivesBackTheKindPathsAndErrorOfEachLineAcrossRunsAndCopies)
{
    namespace fs = std::filesystem;
    LogLines first;
    first.add("Flattening", LogType::info);
    first.setFileFolders("/data/Photos", "/data/Out");
    first.add("Moved: a.jpg", LogType::success, LogKind::placed, "/data/Photos/2019/a.jpg", "/data/Out/Images/a.jpg");
    // Outside its folders (a sibling whose name starts alike, the folder itself) a path is kept whole.
    first.add("Skipped (error): b", LogType::error, LogKind::failed, "/data/Photos2/b", "/data/Out", "Disk full");
    // A line about one folder has no target, and none is made up from the folders.
    first.add("Could not read folder", LogType::error, LogKind::folderUnreadable, "/data/Photos/locked", {},
              "Permission denied");
    first.setFileFolders("/", "/");
    first.add("Moved: c", LogType::success, LogKind::renamed, "/c", "/d/c");

    LogLines second;
    second.add("Moved: e", LogType::success, LogKind::placed, "/x/e", "/y/e"); // before any folders were given
    second.setFileFolders("/src", "/dst");
    second.add("Moved: f", LogType::success, LogKind::placed, "/src/f", "/dst/f");
    second.add("Cancelled by user.", LogType::warning, LogKind::cancelled);

    LogLines all;
    all.setFileFolders("/unrelated", "/unrelated");
    all.append(first);
    all.append(second);
    const LogLines copy = all;

    struct Expected {
        LogKind kind;
        std::optional<LinePaths> paths;
        std::string_view error;
    };
    const std::vector<Expected> expected = {
        {LogKind::note, std::nullopt, ""},
        {LogKind::placed, LinePaths{"/data/Photos/2019/a.jpg", "/data/Out/Images/a.jpg"}, ""},
        {LogKind::failed, LinePaths{"/data/Photos2/b", "/data/Out"}, "Disk full"},
        {LogKind::folderUnreadable, LinePaths{"/data/Photos/locked", ""}, "Permission denied"},
        {LogKind::renamed, LinePaths{"/c", "/d/c"}, ""},
        {LogKind::placed, LinePaths{"/x/e", "/y/e"}, ""},
        {LogKind::placed, LinePaths{"/src/f", "/dst/f"}, ""},
        {LogKind::cancelled, std::nullopt, ""},
    };
    // The places as kept, a folder and a part, join to the same paths.
    const auto joined = [](LinePathParts::View folder, LinePathParts::View part) {
        return folder.empty() ? fs::path(part) : fs::path(folder) / fs::path(part);
    };
    ASSERT_EQ(copy.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(copy[i].kind(), expected[i].kind) << copy[i].message();
        EXPECT_EQ(copy.pathsOf(i), expected[i].paths) << copy[i].message();
        EXPECT_EQ(copy.errorOf(i), expected[i].error) << copy[i].message();
        LinePathParts parts;
        ASSERT_EQ(copy.pathPartsOf(i, parts), expected[i].paths.has_value()) << copy[i].message();
        if (expected[i].paths) {
            EXPECT_EQ((LinePaths{joined(parts.sourceFolder, parts.source), joined(parts.targetFolder, parts.target)}),
                      *expected[i].paths)
                << copy[i].message();
        }
    }
    all.clear();
    all.add("Moved: g", LogType::success, LogKind::placed, "/g", "/h/g");
    EXPECT_EQ(all.pathsOf(0), (LinePaths{"/g", "/h/g"}));
    EXPECT_EQ(all.errorOf(0), "");
}
