#pragma once
// Many paths that begin with one text, kept as one text: a run lists every file before it places
// the first, and a string of its own for each path would cost more than the paths themselves.

#include "quillmere/packed_texts.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace quillmere::detail {

class PathList {
public:
    using Text = std::filesystem::path::string_type;
    using View = std::basic_string_view<Text::value_type>;

    /// Adds `path`, whose first `prefixLength` characters are the same for every path added.
    void add(View path, std::size_t prefixLength)
    {
        if (m_rests.empty() && m_prefix.empty()) {
            m_prefix = Text(path.substr(0, prefixLength));
        }
        m_rests.add(path.substr(prefixLength));
    }

    /// How many paths there are.
    std::size_t size() const { return m_rests.size(); }
    /// True when there is no path.
    bool empty() const { return m_rests.empty(); }

    /// The whole path at `index`.
    Text at(std::size_t index) const
    {
        const View rest = m_rests[index];
        Text path;
        path.reserve(m_prefix.size() + rest.size());
        return path.append(m_prefix).append(rest);
    }

    /// Keeps, in order, only the paths for which `keep(whole path)` is true.
    template <class Keep>
    void keepOnly(Keep keep)
    {
        Text path;
        m_rests.keepOnly([&](View rest) { return keep(path.assign(m_prefix).append(rest)); });
    }

    /// Gives back the room that growing left spare.
    void shrinkToFit() { m_rests.shrinkToFit(); }

private:
    Text m_prefix;
    PackedTexts<Text::value_type> m_rests; ///< each path after the prefix
};

} // namespace quillmere::detail
