#pragma once
// Where a text stops being one that goes into a JSON string as it is: the log, the journal and
// the CLI's output are mostly paths, so their bytes are looked at sixteen at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillmere::detail {

/// The first place from `i` on that holds a quote, a backslash, a control character or a byte
/// outside ASCII; the text's size when there is none.
inline std::size_t firstSpecialByte(std::string_view text, std::size_t i)
{
    const std::size_t size = text.size();
#if defined(__GNUC__)
    // Sixteen bytes a time: the compiler turns each comparison into one instruction where the
    // machine has them (SSE2 on every x86-64), and into plain code where it has not.
    if (size >= 16 && i <= size - 16) {
        using Bytes = signed char __attribute__((vector_size(16)));
        for (;;) {
            // The last block is read where the text ends, overlapping the one before: no byte is
            // left to look at one by one.
            const std::size_t at = i + 16 <= size ? i : size - 16;
            Bytes bytes;
            std::memcpy(&bytes, text.data() + at, sizeof bytes);
            // As signed bytes, those outside ASCII are below zero: one comparison takes them and
            // the control characters together. Each lane is all ones where its byte is special.
            const auto special = (bytes == '"') | (bytes == '\\') | (bytes < 0x20);
            std::uint64_t halves[2];
            std::memcpy(halves, &special, sizeof halves);
            if ((halves[0] | halves[1]) != 0) {
                if constexpr (std::endian::native == std::endian::little) {
                    // The lowest lane is the first byte: the special one is told by the lanes.
                    return at + static_cast<std::size_t>(halves[0] != 0 ? std::countr_zero(halves[0]) / 8
                                                                        : 8 + std::countr_zero(halves[1]) / 8);
                }
                i = at; // the bytes one by one below find it
                break;
            }
            if (at + 16 >= size) {
                return size;
            }
            i = at + 16;
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes a time: of the bytes a test flags in a word, the lowest is always one it is after.
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        const auto zeroBytes = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
        const auto flaggedIn = [&](std::size_t at) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            return (word & highs) | ((word - 0x20 * ones) & ~word & highs) | zeroBytes(word ^ ('"' * ones)) |
                   zeroBytes(word ^ ('\\' * ones));
        };
        for (; i + 8 <= size; i += 8) {
            if (const std::uint64_t flagged = flaggedIn(i); flagged != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
            }
        }
        if (size >= 8 && i < size && flaggedIn(size - 8) == 0) {
            return size; // the rest, read as the word that ends the text, is plain
        }
    }
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
            break;
        }
    }
    return i;
}

} // namespace quillmere::detail
