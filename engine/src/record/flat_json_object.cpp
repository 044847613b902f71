#include "record/flat_json_object.h"

#include "text/json_bytes.h"
#include "text/text_case.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace quillmere::detail {
namespace {

// A string without escapes from just after its opening quote: its text, and `i` past the closing
// quote. Nothing for an escape or a control character (left to the full parser), or for bytes
// that are not UTF-8 (which it refuses).
std::optional<std::string_view> plainString(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    i = firstSpecialByte(text, i);
    if (i < text.size() && text[i] == '"') {
        ++i;
        return text.substr(start, i - 1 - start); // plain ASCII: valid UTF-8
    }
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            const std::string_view value = text.substr(start, i - start);
            ++i;
            if (!isValidUtf8(value)) {
                return std::nullopt;
            }
            return value;
        }
        if (c == '\\' || c < 0x20) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A whole number in JSON's form (no leading zero, no fraction or exponent), `i` past it.
bool plainNumber(std::string_view text, std::size_t& i, bool& negative, std::uint64_t& magnitude)
{
    negative = i < text.size() && text[i] == '-';
    if (negative) {
        ++i;
    }
    const std::size_t start = i;
    // Read as they are met: nineteen digits always fit in 64 bits; a longer number is read again
    // by the library, which says whether it fits.
    std::uint64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        ++i;
    }
    if (i == start || (text[start] == '0' && i - start > 1)) {
        return false;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == 'e' || text[i] == 'E')) {
        return false;
    }
    constexpr std::size_t digitsThatAlwaysFit = 19;
    magnitude = value;
    if (i - start > digitsThatAlwaysFit) {
        const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, magnitude);
        if (ec != std::errc() || end != text.data() + i) {
            return false; // too large: a document holds it as a fraction
        }
    }
    constexpr auto lowest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    return !negative || magnitude <= lowest;
}

} // namespace

bool FlatJsonObject::read(std::string_view text, std::size_t& length)
{
    m_count = 0;
    if (text.empty() || text[0] != '{') {
        return false;
    }
    std::size_t i = 1;
    if (i < text.size() && text[i] == '}') {
        length = i + 1;
        return true;
    }
    while (true) {
        if (m_count == m_members.size() || i >= text.size() || text[i] != '"') {
            break;
        }
        Member& member = m_members[m_count++];
        auto key = plainString(text, ++i);
        if (!key || i >= text.size() || text[i] != ':') {
            break;
        }
        member.key = {key->data(), key->size()};
        ++i;
        member.isText = i < text.size() && text[i] == '"';
        member.isBoolean = false;
        member.negative = false;
        member.magnitude = 0;
        member.text = {nullptr, 0};
        if (member.isText) {
            auto value = plainString(text, ++i);
            if (!value) {
                break;
            }
            member.text = {value->data(), value->size()};
        } else if (const std::string_view rest = text.substr(i);
                   rest.starts_with("true") || rest.starts_with("false")) {
            member.isBoolean = true;
            member.magnitude = rest[0] == 't' ? 1 : 0;
            i += rest[0] == 't' ? 4 : 5;
        } else if (!plainNumber(text, i, member.negative, member.magnitude)) {
            break;
        }
        if (i >= text.size()) {
            break;
        }
        if (text[i] == '}') {
            length = i + 1;
            return true;
        }
        if (text[i] != ',') {
            break;
        }
        ++i;
    }
    m_count = 0;
    return false;
}

const FlatJsonObject::Member* FlatJsonObject::find(std::string_view key) const
{
    // The size and the first letter tell most keys apart before their texts are compared.
    for (std::size_t i = m_count; i-- > 0;) {
        const std::string_view candidate = m_members[i].key.view();
        if (candidate.size() == key.size() && (key.empty() || candidate[0] == key[0]) && candidate == key) {
            return &m_members[i];
        }
    }
    return nullptr;
}

std::optional<std::string_view> FlatJsonObject::text(std::string_view key) const
{
    const Member* member = find(key);
    if (!member || !member->isText) {
        return std::nullopt;
    }
    return member->text.view();
}

std::optional<std::int64_t> FlatJsonObject::integer(std::string_view key) const
{
    const Member* member = find(key);
    if (!member || member->isText || member->isBoolean) {
        return std::nullopt;
    }
    return member->negative ? static_cast<std::int64_t>(0 - member->magnitude)
                            : static_cast<std::int64_t>(member->magnitude);
}

std::optional<std::uint64_t> FlatJsonObject::unsignedInteger(std::string_view key) const
{
    const Member* member = find(key);
    if (!member || member->isText || member->isBoolean || member->negative) {
        return std::nullopt;
    }
    return member->magnitude;
}

std::optional<bool> FlatJsonObject::boolean(std::string_view key) const
{
    const Member* member = find(key);
    if (!member || !member->isBoolean) {
        return std::nullopt;
    }
    return member->magnitude != 0;
}

} // namespace quillmere::detail
