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

// Past the first blocks: every text reads back as added (one larger than any block too), a text
// read early stays where it was while more are added, and a filter across blocks keeps its order.
TEST(PackedTexts, ManyTextsAcrossBlocksStayWhereTheyWere)
{
    PackedTexts<char> packed;
    std::vector<std::string> texts;
    for (int i = 0; i < 60000; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        texts.push_back(i == 30000 ? std::string(3 << 20, 'x') : std::string(static_cast<std::size_t>(i % 97), letter));
        packed.add(texts.back());
    }
    const std::string_view early = packed[1];
    const char* earlyAt = early.data();
    for (int i = 0; i < 60000; ++i) {
        packed.add("more");
    }
    EXPECT_EQ(packed[1].data(), earlyAt);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(packed[i], texts[i]) << "text " << i;
    }

    std::size_t asked = 0;
    packed.keepOnly([&](std::string_view) { return asked++ % 3 == 0; });
    ASSERT_EQ(packed.size(), (texts.size() + 60000 + 2) / 3);
    for (std::size_t i = 0; i * 3 < texts.size(); ++i) {
        ASSERT_EQ(packed[i], texts[i * 3]) << "kept text " << i;
    }
}
