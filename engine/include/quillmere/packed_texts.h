#pragma once
// Many short texts kept back to back in one string, with where each ends: a string of its own for
// each would cost more than the texts themselves once there are hundreds of thousands of them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

template <class Char>
class PackedTexts {
public:
    using View = std::basic_string_view<Char>;

    /// Appends `text` and returns its index.
    std::size_t add(View text)
    {
        m_text.append(text);
        m_ends.push_back(m_text.size());
        return m_ends.size() - 1;
    }

    /// How many texts there are.
    std::size_t size() const { return m_ends.size(); }
    /// True when there is no text.
    bool empty() const { return m_ends.empty(); }

    /// Text `index`; valid until the next change.
    View operator[](std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        return View(m_text).substr(start, m_ends[index] - start);
    }

    /// Makes room for `count` texts.
    void reserve(std::size_t count) { m_ends.reserve(count); }

    /// Keeps, in order, only the texts for which `keep(text)` is true.
    template <class Keep>
    void keepOnly(Keep keep)
    {
        std::size_t kept = 0;
        std::size_t written = 0;
        std::size_t start = 0;
        for (std::size_t index = 0; index < m_ends.size(); ++index) {
            const std::size_t end = m_ends[index];
            // Kept texts only ever move towards the front, so this one is still whole here.
            if (keep(View(m_text).substr(start, end - start))) {
                std::basic_string<Char>::traits_type::move(m_text.data() + written, m_text.data() + start, end - start);
                written += end - start;
                m_ends[kept++] = written;
            }
            start = end;
        }
        m_text.resize(written);
        m_ends.resize(kept);
    }

    /// Gives back the room that growing left spare.
    void shrinkToFit()
    {
        m_text.shrink_to_fit();
        m_ends.shrink_to_fit();
    }

private:
    std::basic_string<Char> m_text;  ///< every text, back to back
    std::vector<std::size_t> m_ends; ///< where each text ends in m_text
};

} // namespace quillmere
