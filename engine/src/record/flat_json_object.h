#pragma once
// The objects a log writes for its entries and folders, read without building a document: one
// compact JSON object whose members are strings, whole numbers and true or false. Anything else
// (an escape, white space, a nested value, a fraction, a number too large) is left to the full
// JSON parser, so a text reads the same either way; only the common shape is fast.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere::detail {

class FlatJsonObject {
public:
    /// Reads the object at the start of `text` into this one, and the bytes it takes into
    /// `length`; false when it is not of the simple shape (which says nothing about whether it is
    /// valid JSON), this one then holding nothing to go by. (Not an optional: making one clears
    /// the room for all its members.)
    bool read(std::string_view text, std::size_t& length);

    /// The string member `key` (the last one of that name, as a JSON document keeps it); nothing
    /// when there is none or it is a number.
    std::optional<std::string_view> text(std::string_view key) const;
    /// The number member `key` as a signed integer (a large unsigned one wraps, as in a document).
    std::optional<std::int64_t> integer(std::string_view key) const;
    /// The number member `key` when it is not negative.
    std::optional<std::uint64_t> unsignedInteger(std::string_view key) const;
    /// The member `key` when it is true or false.
    std::optional<bool> boolean(std::string_view key) const;
    /// True when there is a member `key`, of any kind.
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    /// An object without members. Only the members read are ever looked at: an object is read
    /// for every entry of a log, so the room for more is left as it is, not cleared.
    FlatJsonObject() {}

private:
    // A view without a default value, so that the room for the members costs nothing to make.
    struct Text {
        const char* data;
        std::size_t size;
        std::string_view view() const { return {data, size}; }
    };
    struct Member {
        Text key;
        Text text; ///< empty for a number
        bool isText;
        bool isBoolean; ///< true or false, told by `magnitude` (1 or 0)
        bool negative;
        std::uint64_t magnitude;
    };

    const Member* find(std::string_view key) const;

    // Entries hold about a dozen members; one with more is read by the full parser.
    std::array<Member, 32> m_members;
    std::size_t m_count = 0;
};

} // namespace quillmere::detail
