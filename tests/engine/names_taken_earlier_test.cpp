// The files of a run whose plain name an earlier file takes: those are placed by the full clash
// rule at once, without a rename tried first under a name that cannot be free.

#include "run/names_taken_earlier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quillmere::detail::namesTakenEarlier;
using quillmere::detail::PathList;

PathList listOf(const std::vector<fs::path>& rests)
{
    const fs::path root = fs::path("/r") / "";
    PathList files;
    for (const fs::path& rest : rests) {
        files.add((root / rest).native(), root.native().size());
    }
    return files;
}

TEST(NamesTakenEarlier, MarksEveryLaterFileOfANameAndOnlyThose)
{
    const PathList files =
        listOf({"a/cover.jpg", "b/cover.jpg", "top.txt", "c/d/cover.jpg", "c/Cover.jpg", "e/top.txt", "f/cover.jpeg"});
    EXPECT_EQ(namesTakenEarlier(files), (std::vector<bool>{false, true, false, true, false, true, false}))
        << "a name is the last component, whole and in its own letter case";
    EXPECT_TRUE(namesTakenEarlier(listOf({})).empty());

    // Longer than the few files the table is read ahead by: each file is still held to its own name.
    std::vector<fs::path> rests;
    std::vector<bool> expected;
    for (int i = 0; i < 50; ++i) {
        rests.push_back(fs::path("d" + std::to_string(i)) / ("n" + std::to_string(i % 13) + ".jpg"));
        expected.push_back(i >= 13);
    }
    EXPECT_EQ(namesTakenEarlier(listOf(rests)), expected);
}

} // namespace
