// The fast reader of a log's entries against the full JSON parser: what it reads, it reads as the
// parser does; what it cannot be sure of, it leaves to the parser.

#include "record/flat_json_object.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using quillmere::detail::FlatJsonObject;

struct FlatCase {
    std::string text;
    bool readsFast; ///< the shape every entry is written in: the fast reader must take it
};

const char* const keys[] = {"src", "dest", "mode", "size", "dev", "ino", "mtime", "removed", "x", ""};

TEST(FlatJsonObject, ReadsWhatItTakesAsTheFullParserDoes)
{
    const FlatCase cases[] = {
        {R"({"src":"/r/a","dest":"/r/b","mode":"move"})", true},
        {R"({"src":"/r/é 写真.jpg","dest":"/r/b","mode":"copy","size":0,"mtime":-1700000000000000000,"dev":18446744073709551615,"ino":9223372036854775808})",
         true},
        {R"({"mtime":-9223372036854775808,"size":-0,"x":"","":"empty key"})", true},
        {R"({"ino":9999999999999999999,"size":10000000000000000000,"dev":0})", true}, // 19 and 20 digits
        {R"({"src":"/r/a","src":"/r/second","dest":7,"dest":"/r/b"})", true},         // the last one counts
        {R"({})", true},
        {R"({"path":"/r/a","mode":493,"mtime":5,"removed":true,"x":false})", true}, // a folder's record
        // Left to the full parser: escapes, white space, other values, numbers it holds otherwise.
        {R"({"src":"/r/\"q\"","dest":"/r/b"})", false},
        {R"({"src":"/r/\u00e9","dest":"/r/b"})", false},
        {R"({ "src":"/r/a","dest":"/r/b"})", false},
        {R"({"src":"/r/a","dest":"/r/b","x":null})", false},
        {R"({"src":"/r/a","dest":"/r/b","x":{"src":1}})", false},
        {R"({"src":"/r/a","dest":"/r/b","size":1.5})", false},
        {R"({"src":"/r/a","dest":"/r/b","size":1e3})", false},
        {R"({"src":"/r/a","dest":"/r/b","size":18446744073709551616})", false},
        {R"({"src":"/r/a","dest":"/r/b","mtime":-9223372036854775809})", false},
        // Refused by the full parser: never taken by the fast one.
        {R"({"src":"/r/a","dest":"/r/b","size":01})", false},
        {R"({"src":"/r/a","dest":"/r/b","size":-})", false},
        {R"({"src":"/r/a","dest":"/r/b","x":tru})", false},
        {R"({"src":"/r/a","dest":"/r/b","x":truest})", false},
        {"{\"src\":\"/r/\xff\",\"dest\":\"/r/b\"}", false},
        {"{\"src\":\"/r/\xed\xa0\x80\",\"dest\":\"/r/b\"}", false}, // a surrogate half
        {"{\"src\":\"/r/\ta\",\"dest\":\"/r/b\"}", false},
        {R"({"src":"/r/a","dest":"/r/b",})", false},
        {R"({"src":"/r/a","dest":"/r/b")", false},
        {R"({"src":"/r/a""dest":"/r/b"})", false},
        {R"({"src"})", false},
        {R"(["src"])", false},
    };
    for (const FlatCase& c : cases) {
        std::size_t length = 0;
        FlatJsonObject flat;
        const bool read = flat.read(c.text, length);
        EXPECT_EQ(read && length == c.text.size(), c.readsFast) << c.text;
        if (!read) {
            continue;
        }
        const auto document = nlohmann::json::parse(c.text.substr(0, length), nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(document.is_object()) << c.text;
        for (const char* key : keys) {
            const auto member = document.find(key);
            const bool present = member != document.end();
            EXPECT_EQ(flat.text(key), present && member->is_string()
                                          ? std::optional<std::string_view>(member->get_ref<const std::string&>())
                                          : std::nullopt)
                << c.text << " " << key;
            EXPECT_EQ(flat.integer(key), present && member->is_number_integer()
                                             ? std::optional<std::int64_t>(member->get<std::int64_t>())
                                             : std::nullopt)
                << c.text << " " << key;
            EXPECT_EQ(flat.unsignedInteger(key), present && member->is_number_unsigned()
                                                     ? std::optional<std::uint64_t>(member->get<std::uint64_t>())
                                                     : std::nullopt)
                << c.text << " " << key;
            EXPECT_EQ(flat.boolean(key),
                      present && member->is_boolean() ? std::optional<bool>(member->get<bool>()) : std::nullopt)
                << c.text << " " << key;
        }
    }
}

// Strings are looked at sixteen and eight bytes at a time: what ends a plain one, or sends it to
// the full parser, is found at every place of a block, a word and the tail after them.
TEST(FlatJsonObject, FindsTheEndOfAStringAnywhereInLongText)
{
    for (std::size_t at = 0; at < 41; ++at) {
        const std::string before(at, 'a');
        const std::string after(40 - at, 'a');
        std::size_t length = 0;
        const std::string quoted = "{\"k\":\"" + before + "\",\"n\":1}";
        FlatJsonObject flat;
        ASSERT_TRUE(flat.read(quoted, length)) << at;
        EXPECT_EQ(flat.text("k"), before);
        EXPECT_EQ(flat.integer("n"), 1);
        for (const std::string special : {"\\\"", "\t", "\x1f"}) {
            EXPECT_FALSE(flat.read("{\"k\":\"" + before + special + after + "\"}", length)) << at;
        }
        const std::string accented = "{\"k\":\"" + before + "\xC3\xA9" + after + "\"}";
        ASSERT_TRUE(flat.read(accented, length)) << at;
        EXPECT_EQ(flat.text("k"), before + "\xC3\xA9" + after);
        EXPECT_FALSE(flat.read("{\"k\":\"" + before + "\xff" + after + "\"}", length)) << at;
    }
}

// An entry is read from the start of a longer text (a stretch of the log): it ends at its brace.
TEST(FlatJsonObject, TakesTheObjectAtTheStartOfALongerText)
{
    const std::string text = R"({"src":"/r/a","dest":"/r/b"},{"src":"/r/c")";
    std::size_t length = 0;
    FlatJsonObject flat;
    ASSERT_TRUE(flat.read(text, length));
    EXPECT_EQ(length, text.find("},") + 1);
    EXPECT_EQ(flat.text("dest"), "/r/b");
    EXPECT_FALSE(flat.read(std::string_view(text).substr(length + 1), length)) << "cut off at its end";
    EXPECT_FALSE(flat.contains("dest")) << "a read that fails leaves nothing to go by";
}

} // namespace
