// The order a run handles its files in, against the file list's order of their whole keys: the
// shortcut by folders must never change it.

#include "run/list_order.h"

#include "quillmere/file_order.h"
#include "quillmere/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quillmere::detail::listOrderOf;
using quillmere::detail::PathList;

// The files in the order the walk could meet them: `order` shuffles them.
PathList listOf(const std::vector<std::string>& rests, const std::vector<std::size_t>& order)
{
    const fs::path root = fs::path("/r") / "";
    PathList files;
    for (const std::size_t i : order) {
        files.add((root / quillmere::pathFromUtf8(rests[i])).native(), root.native().size());
    }
    return files;
}

// Paths below the source whose keys part in every way: letter case, numbers and leading zeros,
// punctuation before letters, names beyond ASCII, files with no folder and deep ones.
const std::vector<std::string>& awkwardRests()
{
    static const std::vector<std::string> rests = {
        "top.txt",
        "Top.txt",
        "a/x.jpg",
        "a/b/y.jpg",
        "a/c.jpg",
        "a/z.jpg",
        "a1/x",
        "a10/x",
        "a2/x",
        "a01/x",
        "a1/b/x",
        "a1.txt",
        "A/q",
        "a/Q",
        "!x/f",
        ".hidden/f",
        "-/f",
        " sp/f",
        "b/2.jpg",
        "b/10.jpg",
        "b/1/0.jpg",
        "b/1.jpg",
        "b/01.jpg",
        "b/1a/x",
        "c/\xC3\xA9t\xC3\xA9/f",
        "c/\xC3\x89T\xC3\x89/g",
        "c/e/f",
        "c/z/f",
        "d",
        "d0/e",
        "img9/a",
        "img9/b/c",
        "img10/a",
        "img9.txt",
        "x/y/z/w/v.txt",
        "x/y.txt",
    };
    return rests;
}

TEST(ListOrder, IsTheOrderOfWholeKeysWhateverTheFoldersAndNames)
{
    const std::vector<std::string>& rests = awkwardRests();
    std::vector<std::size_t> order(rests.size());
    std::iota(order.begin(), order.end(), 0u);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const PathList files = listOf(rests, order);
        std::vector<std::uint32_t> expected(files.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return quillmere::compareFileSortKeys(quillmere::fileSortKeyOf(files.rest(a)),
                                                  quillmere::fileSortKeyOf(files.rest(b))) < 0;
        });
        EXPECT_EQ(listOrderOf(files), expected) << "round " << round;
        std::shuffle(order.begin(), order.end(), random);
    }
    EXPECT_TRUE(listOrderOf(listOf({}, {})).empty());
}

// A key's view (the path itself where it is plain ASCII) orders as the key it stands for, against
// a view of either kind.
TEST(ListOrder, KeyViewsCompareAsTheKeysTheyStandFor)
{
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    for (const std::string& a : awkwardRests()) {
        for (const std::string& b : awkwardRests()) {
            const auto nativeA = quillmere::pathFromUtf8(a).native();
            const auto nativeB = quillmere::pathFromUtf8(b).native();
            std::string madeA;
            std::string madeB;
            const auto viewA = quillmere::FileSortKeyView::of(nativeA, madeA);
            const auto viewB = quillmere::FileSortKeyView::of(nativeB, madeB);
            EXPECT_EQ(sign(quillmere::compareFileSortKeys(viewA, viewB)),
                      sign(quillmere::compareFileSortKeys(quillmere::fileSortKeyOf(nativeA),
                                                          quillmere::fileSortKeyOf(nativeB))))
                << a << " against " << b;
        }
    }
}

} // namespace
