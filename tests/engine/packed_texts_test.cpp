// Texts kept back to back: each reads back as added, and a filter keeps exactly the chosen ones in
// order, empty texts included.

#include "quillmere/packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quillmere::PackedTexts;

TEST(PackedTexts, KeepOnlyKeepsTheChosenTextsInOrder)
{
    const std::vector<std::string> texts = {"", "a", "photos/2019", "", "b", "photos/2019/summer", "c"};
    // Which texts to keep, as a bit each: none, all, every other, only the first, only the last.
    for (const std::string pattern : {"0000000", "1111111", "1010101", "0101010", "1000000", "0000001"}) {
        PackedTexts<char> packed;
        for (const std::string& text : texts) {
            packed.add(text);
        }
        std::size_t asked = 0;
        packed.keepOnly([&](std::string_view text) {
            EXPECT_EQ(text, texts[asked]) << "each text is offered whole, in order";
            return pattern[asked++] == '1';
        });

        std::vector<std::string> expected;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (pattern[i] == '1') {
                expected.push_back(texts[i]);
            }
        }
        ASSERT_EQ(packed.size(), expected.size()) << pattern;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(packed[i], expected[i]) << pattern << " text " << i;
        }
        // What is kept can still grow.
        EXPECT_EQ(packed[packed.add("more")], "more");
    }
}
