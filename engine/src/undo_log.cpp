#include "undo_log.h"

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
        auto value = static_cast<std::make_unsigned_t<fs::path::value_type>>(unit);
        for (int shift = static_cast<int>(sizeof(unit) * 8) - 4; shift >= 0; shift -= 4)
            out += hexDigits[(value >> shift) & 0xF];
    }
    return out;
}

std::optional<fs::path> fromHex(const std::string& hex)
{
    constexpr std::size_t digitsPerUnit = sizeof(fs::path::value_type) * 2;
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
            value = (value << 4) | static_cast<unsigned long>(digit);
        }
        native += static_cast<fs::path::value_type>(value);
    }
    return fs::path(std::move(native));
}

void putPath(nlohmann::ordered_json& object, const std::string& key, const fs::path& path)
{
    object[key] = displayText(path);
    if (!isValidUtf8Path(path))
        object[key + "Raw"] = toHex(path);
}

} // namespace

std::string encodeUndoLog(FlattenMode mode, const fs::path& root, const fs::path& dest,
                          const std::vector<UndoEntry>& entries)
{
    const std::string modeText(modeName(mode));
    nlohmann::ordered_json log;
    log["mode"] = modeText;
    putPath(log, "root", root);
    putPath(log, "dest", dest);
    auto list = nlohmann::ordered_json::array();
    for (const auto& entry : entries) {
        nlohmann::ordered_json item;
        putPath(item, "src", entry.src);
        putPath(item, "dest", entry.dest);
        item["mode"] = modeText;
        list.push_back(std::move(item));
    }
    log["entries"] = std::move(list);
    return log.dump();
}

std::optional<fs::path> decodeLogPath(const nlohmann::json& object, const std::string& key)
{
    const auto text = object.find(key);
    if (text == object.end() || !text->is_string())
        return std::nullopt;
    const auto raw = object.find(key + "Raw");
    if (raw != object.end() && raw->is_string()) {
        if (auto exact = fromHex(raw->get<std::string>()))
            return exact;
    }
    return fs::u8path(text->get<std::string>());
}

} // namespace quillmere::detail
