/*
 * Turns a run's record into one line of JSON text and reads single paths back out of a parsed log.
 * Each path is written as readable text, and one that is not valid UTF-8 gets its native units in
 * hex as well. Decoding prefers the hex and falls back to the text, so the two hex helpers must
 * stay exact inverses.
 */
#include "undo_log.h"

#include "quillmere/json_text.h"
#include "quillmere/paths.h"

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

std::string toHex(const fs::path& path)
{
    const auto& native = path.native();
    std::string out;
    out.reserve(native.size() * 2 * sizeof(fs::path::value_type));
    for (const auto unit : native) {
        // Made unsigned first, so a negative char does not sign-extend: unit -23 becomes 233,
        // written high digit first as "e9".
        auto value = static_cast<std::make_unsigned_t<fs::path::value_type>>(unit);
        for (int shift = static_cast<int>(sizeof(unit) * 8) - 4; shift >= 0; shift -= 4)
            out += hexDigits[(value >> shift) & 0xF];
    }
    return out;
}

std::optional<fs::path> fromHex(const std::string& hex)
{
    constexpr std::size_t digitsPerUnit = sizeof(fs::path::value_type) * 2;
    // A partial unit cannot be decoded: with one-byte units, three digits leave a remainder of 1
    // and the whole text is refused.
    if (hex.size() % digitsPerUnit != 0)
        return std::nullopt;
    fs::path::string_type native;
    for (std::size_t i = 0; i < hex.size(); i += digitsPerUnit) {
        unsigned long value = 0;
        for (std::size_t k = 0; k < digitsPerUnit; ++k) {
            const char c = hex[i + k];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::nullopt;
            // Mirrors toHex, high digit first: "e9" gives 14, then 14 * 16 + 9 = 233.
            value = (value << 4) | static_cast<unsigned long>(digit);
        }
        native += static_cast<fs::path::value_type>(value);
    }
    return fs::path(std::move(native));
}

// Appends `"key":"text"`.
void putPath(std::string& out, std::string_view key, const fs::path& path)
{
    appendJsonString(out, key);
    out += ':';
    appendJsonString(out, displayText(path));
}

// Appends `,"keyRaw":"hex"` for a path that is not valid UTF-8.
void putRawPath(std::string& out, std::string_view key, const fs::path& path)
{
    if (isValidUtf8Path(path))
        return;
    // The comma comes first, so this may only follow a member already written in the same object.
    out += ',';
    appendJsonString(out, std::string(key) + "Raw");
    out += ':';
    appendJsonString(out, toHex(path));
}

} // namespace

std::string encodeUndoLog(FlattenMode mode, const fs::path& root, const fs::path& dest,
                          const std::vector<UndoEntry>& entries)
{
    // Built once, since the same member opens the log and is repeated in each entry.
    std::string modeMember = "\"mode\":";
    appendJsonString(modeMember, modeName(mode));

    std::string out = "{" + modeMember + ",";
    putPath(out, "root", root);
    out += ',';
    putPath(out, "dest", dest);
    out += ",\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const fs::path src(entries[i].src);
        const fs::path target(entries[i].dest);
        if (i > 0)
            out += ',';
        out += '{';
        putPath(out, "src", src);
        out += ',';
        putPath(out, "dest", target);
        out += ',';
        out += modeMember;
        putRawPath(out, "src", src);
        putRawPath(out, "dest", target);
        if (!entries[i].replacedInTrash.empty()) {
            const fs::path replaced(entries[i].replacedInTrash);
            out += ',';
            putPath(out, "replacedInTrash", replaced);
            putRawPath(out, "replacedInTrash", replaced);
        }
        out += '}';
    }
    out += ']';
    // The run's own raw members go after the entries, behind the members older readers expect.
    putRawPath(out, "root", root);
    putRawPath(out, "dest", dest);
    out += '}';
    return out;
}

std::optional<fs::path> decodeLogPath(const nlohmann::json& object, const std::string& key)
{
    const auto text = object.find(key);
    // The text member is required even when a raw one exists.
    if (text == object.end() || !text->is_string())
        return std::nullopt;
    const auto raw = object.find(key + "Raw");
    if (raw != object.end() && raw->is_string()) {
        // Damaged hex is not an error; the text below is used instead.
        if (auto exact = fromHex(raw->get<std::string>()))
            return exact;
    }
    return fs::u8path(text->get<std::string>());
}

} // namespace quillmere::detail
