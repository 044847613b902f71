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
