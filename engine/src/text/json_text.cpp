#include "quillmere/json_text.h"

#include "text/text_case.h"

#include <cstdint>
#include <cstring>

namespace quillmere {

namespace {

// True when the text goes into JSON as it is: printable ASCII without quote or backslash. Paths
// are most of what a run writes, so eight bytes are looked at a time.
bool needsNoEscaping(std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Nonzero when some byte of `word` is zero (exact as a yes or no).
    const auto hasZeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    const auto plainWord = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        const bool belowSpace = ((word - 0x20 * ones) & ~word & highs) != 0;
        return (word & highs) == 0 && !belowSpace && hasZeroByte(word ^ ('"' * ones)) == 0 &&
               hasZeroByte(word ^ ('\\' * ones)) == 0;
    };
    if (text.size() >= 8) {
        // The last word is read where it ends, overlapping the one before: no byte is left over.
        for (std::size_t i = 0; i + 8 < text.size(); i += 8) {
            if (!plainWord(i)) {
                return false;
            }
        }
        return plainWord(text.size() - 8);
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

bool appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    if (needsNoEscaping(text)) {
        out.reserve(out.size() + text.size() + 2);
        out += '"';
        out += text;
        out += '"';
        return true;
    }
    const std::string clean = detail::isValidUtf8(text) ? std::string() : detail::replaceInvalidUtf8(text);
    const std::string_view valid = clean.empty() ? text : std::string_view(clean);
    out += '"';
    // Runs of characters that go in as they are are appended whole: names outside ASCII are
    // common, escapes rare.
    const auto escaped = [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; };
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        if (!escaped(c)) {
            continue;
        }
        out.append(valid.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        }
    }
    out.append(valid.substr(runStart));
    out += '"';
    return false;
}

} // namespace quillmere
