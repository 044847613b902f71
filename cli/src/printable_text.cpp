/*
 * Makes text printable in two passes: the input is first repaired to valid UTF-8, then copied byte
 * by byte with control characters swapped for visible escapes. The order matters, because the test
 * for two-byte controls relies on each C2 being followed by its continuation byte.
 */
#include "printable_text.h"

#include "quillmere/paths.h"

namespace quillmere::cli {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHexEscape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xF];
}

bool isC0OrDelete(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string printableText(std::string_view text)
{
    const std::string valid = sanitizeUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto byte = static_cast<unsigned char>(valid[i]);
        // In valid UTF-8 a C2 lead byte is followed by 80-BF; 80-9F are the C1 controls.
        if (byte == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) <= 0x9F) {
            appendHexEscape(out, byte);
            // The increment consumes the second byte as well; left to the next round, it would
            // pass the C0 test and be copied raw.
            appendHexEscape(out, static_cast<unsigned char>(valid[++i]));
        } else if (!isC0OrDelete(byte)) {
            out += valid[i];
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else {
            appendHexEscape(out, byte);
        }
    }
    return out;
}

} // namespace quillmere::cli
