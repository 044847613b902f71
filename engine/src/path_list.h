#pragma once
// Many paths that begin with one text, kept as one text: a run lists every file before it places
// the first, and a string of its own for each path would cost more than the paths themselves.

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace quillmere::detail {

class PathList {
public:
    using Text = std::filesystem::path::string_type;
    using View = std::basic_string_view<Text::value_type>;

    /// Adds `path`, whose first `prefixLength` characters are the same for every path added.
    void add(View path, std::size_t prefixLength)
    {
        if (m_ends.empty() && m_prefix.empty()) {
            m_prefix = Text(path.substr(0, prefixLength));
        }
        m_text += path.substr(prefixLength);
        m_ends.push_back(m_text.size());
    }

    /// How many paths there are.
    std::size_t size() const { return m_ends.size(); }
    /// True when there is no path.
    bool empty() const { return m_ends.empty(); }

    /// The whole path at `index`.
    Text at(std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        Text path;
        path.reserve(m_prefix.size() + m_ends[index] - start);
        path += m_prefix;
        path.append(m_text, start, m_ends[index] - start);
        return path;
    }

    /// Keeps, in order, only the paths for which `keep(whole path)` is true.
    template <class Keep>
    void keepOnly(Keep keep)
    {
        std::size_t kept = 0;
        std::size_t written = 0;
        std::size_t start = 0;
        Text path;
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            const std::size_t end = m_ends[i];
            path.assign(m_prefix).append(m_text, start, end - start);
            if (keep(path)) {
                Text::traits_type::move(m_text.data() + written, m_text.data() + start, end - start);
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
    Text m_prefix;
    Text m_text;                     ///< the paths after the prefix, back to back
    std::vector<std::size_t> m_ends; ///< where each path ends in m_text
};

} // namespace quillmere::detail
