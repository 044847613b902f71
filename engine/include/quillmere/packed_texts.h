#pragma once
// Many short texts kept back to back in blocks, with where each ends: a string of its own for
// each would cost more than the texts themselves once there are hundreds of thousands of them.
// Blocks are never grown past what they were made with, so a text never moves once added and a
// million texts never pass through a reallocation that holds their bytes twice.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

template <class Char>
class PackedTexts {
public:
    using View = std::basic_string_view<Char>;

    /// Appends `text` and returns its index.
    std::size_t add(View text) { return add({text}); }
    /// Appends the parts as one text, without joining them first, and returns its index.
    std::size_t add(std::initializer_list<View> parts)
    {
        std::size_t size = 0;
        for (const View part : parts) {
            size += part.size();
        }
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
            startBlock(size);
        }
        std::basic_string<Char>& block = m_blocks.back();
        for (const View part : parts) {
            block.append(part);
        }
        m_ends.push_back(packed(m_blocks.size() - 1, block.size()));
        return m_ends.size() - 1;
    }
    /// How many texts there are.
    std::size_t size() const { return m_ends.size(); }
    /// True when there is no text.
    bool empty() const { return m_ends.empty(); }
    /// Text `index`; valid as long as the PackedTexts and the text are there.
    View operator[](std::size_t index) const
    {
        const std::uint64_t end = m_ends[index];
        const std::size_t block = blockOf(end);
        // A text starts where the one before it ended, unless it is the first of its block.
        const std::size_t start = index > 0 && blockOf(m_ends[index - 1]) == block ? offsetOf(m_ends[index - 1]) : 0;
        return View(m_blocks[block]).substr(start, offsetOf(end) - start);
    }
    /// Makes room for `count` texts.
    void reserve(std::size_t count) { m_ends.reserve(count); }
    /// Keeps, in order, only the texts for which `keep(text)` is true. Each block goes as soon as
    /// its texts were offered, so the texts are never held twice over.
    template <class Keep>
    void keepOnly(Keep keep)
    {
        PackedTexts kept;
        for (std::size_t index = 0; index < m_ends.size(); ++index) {
            const View text = (*this)[index];
            if (keep(text)) {
                kept.add(text);
            }
            const std::size_t block = blockOf(m_ends[index]);
            if (index + 1 == m_ends.size() || blockOf(m_ends[index + 1]) != block) {
                std::basic_string<Char>().swap(m_blocks[block]);
            }
        }
        *this = std::move(kept);
    }
    /// Gives back the room that growing left spare; texts read before may move.
    void shrinkToFit()
    {
        if (!m_blocks.empty()) {
            m_blocks.back().shrink_to_fit();
        }
        m_blocks.shrink_to_fit();
        m_ends.shrink_to_fit();
    }

private:
    // A text's end: its block in the high bits, where in the block it ends in the low ones.
    static constexpr int offsetBits = 40;
    static std::uint64_t packed(std::size_t block, std::size_t offset)
    {
        return (static_cast<std::uint64_t>(block) << offsetBits) | offset;
    }
    static std::size_t blockOf(std::uint64_t end) { return static_cast<std::size_t>(end >> offsetBits); }
    static std::size_t offsetOf(std::uint64_t end)
    {
        return static_cast<std::size_t>(end & ((std::uint64_t(1) << offsetBits) - 1));
    }

    // Blocks double from a few kilobytes up to a megabyte, so a handful of texts costs little and
    // a million of them waste at most one block's spare room.
    void startBlock(std::size_t atLeast)
    {
        constexpr std::size_t first = 4096 / sizeof(Char);
        constexpr std::size_t largest = (std::size_t(1) << 20) / sizeof(Char);
        const std::size_t grown = m_blocks.empty() ? first : std::min(m_blocks.back().capacity() * 2, largest);
        m_blocks.emplace_back().reserve(std::max(grown, atLeast));
    }

    std::vector<std::basic_string<Char>> m_blocks; ///< filled up to their capacity, never beyond it
    std::vector<std::uint64_t> m_ends;             ///< where each text ends, with its block
};

} // namespace quillmere
