#pragma once
// Many paths that begin with one text, kept as one text: a run lists every file before it places
// the first, and a string of its own for each path would cost more than the paths themselves.

#include "quillmere/packed_texts.h"

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <utility>

namespace quillmere::detail {

/// Where the last name of a path's native text begins: just after its last separator, or 0.
inline std::size_t nameStartOf(std::basic_string_view<std::filesystem::path::value_type> path)
{
#ifdef _WIN32
    const std::size_t separator = path.find_last_of(L"\\/");
#else
    const std::size_t separator = path.rfind('/'); // one pass, not a search of a set per letter
#endif
    return separator == path.npos ? 0 : separator + 1;
}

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

    /// The whole path at `index`, written into `path` (whose memory is reused).
    void copyTo(std::size_t index, Text& path) const { path.assign(m_prefix).append(m_rests[index]); }

    /// Keeps, in order, only the paths for which `keep(whole path)` is true.
    template <class Keep>
    void keepOnly(Keep keep)
    {
        Text path;
        m_rests.keepOnly([&](View rest) { return keep(path.assign(m_prefix).append(rest)); });
    }

    /// The path at `index` after the text every path shares.
    View rest(std::size_t index) const { return m_rests[index]; }

    /// Puts the paths in the order `order` gives (indices of the current order, each once).
    template <class Indices>
    void reorder(const Indices& order)
    {
        PackedTexts<Text::value_type> ordered;
        ordered.reserve(order.size());
        for (const auto index : order) {
            ordered.add(m_rests[index]);
        }
        m_rests = std::move(ordered);
    }

    /// Gives back the room that growing left spare.
    void shrinkToFit() { m_rests.shrinkToFit(); }

private:
    Text m_prefix;
    PackedTexts<Text::value_type> m_rests; ///< each path after the prefix
};

} // namespace quillmere::detail
