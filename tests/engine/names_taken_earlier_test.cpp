// The files of a run whose plain name an earlier file takes: those are placed by the full clash
// rule at once, without a rename tried first under a name that cannot be free.

#include "run/names_taken_earlier.h"

#include <gtest/gtest.h>

#include <filesystem>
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
}

} // namespace
