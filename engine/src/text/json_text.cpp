/*
 * Turns text into quoted JSON strings appended to the end of `out`. Text in which firstSpecialByte
 * finds nothing is copied whole; anything else is first mended to valid UTF-8 where needed, then
 * escaped. The result tells the two ways apart: true when the text went in unchanged.
 */
#include "quillmere/json_text.h"

#include "text/json_bytes.h"
#include "text/text_case.h"

namespace quillmere {

bool isPlainJsonText(std::string_view text)
{
    return detail::firstSpecialByte(text, 0) == text.size();
}

bool appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    if (isPlainJsonText(text)) {
        out.reserve(out.size() + text.size() + 2);
        out += '"';
        out += text;
        out += '"';
        return true;
    }
    // An empty `clean` can only mean the text was valid, since an empty text is plain and has
    // already returned above. `clean` must outlive the loop, as `valid` may point into it.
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
