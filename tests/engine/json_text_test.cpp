// Text written into JSON (the undo log, --json): every string reads back as the text it came
// from, escapes where JSON needs them, and bytes that are not UTF-8 replaced.

#include "quillmere/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace quillmere;

TEST(JsonText, EscapesWhatJsonNeedsAndKeepsTheRest)
{
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"plain.txt", "\"plain.txt\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nbreak\ttab\r\b\f", "\"line\\nbreak\\ttab\\r\\b\\f\""},
        {std::string("bell\x07") + "end", "\"bell\\u0007end\""},
        {"Résumé \"final\".pdf", "\"Résumé \\\"final\\\".pdf\""},
        {"日本語\n", "\"日本語\\n\""},
        {"\"", "\"\\\"\""},
        {"bad\xff\xfe", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        std::string out = "[";
        appendJsonString(out, c.text);
        EXPECT_EQ(out.substr(1), c.written) << c.text;
        out += "]";
        // And it parses back to the text (with invalid bytes replaced).
        const auto parsed = nlohmann::json::parse(out);
        if (c.text.find('\xff') == std::string::npos) {
            EXPECT_EQ(parsed.at(0).get<std::string>(), c.text);
        }
    }
}

// Long text is looked at sixteen and eight bytes at a time: a byte that needs escaping is found
// in every place of a block, of a word and of the tail after them.
TEST(JsonText, FindsWhatNeedsEscapingAnywhereInLongText)
{
    const std::pair<char, std::string> specials[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\x1f', "\\u001f"}};
    // Texts of every length around the bytes looked at a time, the special byte anywhere.
    for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 21, 31, 32, 33, 40}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const auto& [special, escaped] : specials) {
                std::string text(length, 'a');
                text[at] = special;
                std::string written;
                appendJsonString(written, text);
                EXPECT_EQ(written, "\"" + std::string(at, 'a') + escaped + std::string(length - 1 - at, 'a') + "\"")
                    << "at " << at << " of " << length;
            }
            // A byte outside ASCII goes through the check for valid UTF-8 (a lone one is replaced).
            std::string text(length, 'b');
            text[at] = '\xff';
            std::string written;
            appendJsonString(written, text);
            EXPECT_EQ(written, "\"" + std::string(at, 'b') + "\xEF\xBF\xBD" + std::string(length - 1 - at, 'b') + "\"");
        }
    }
    std::string written;
    appendJsonString(written, std::string(40, '~') + "\x7f");
    EXPECT_EQ(written, "\"" + std::string(40, '~') + "\x7f\"") << "DEL needs no escaping in JSON";
}
