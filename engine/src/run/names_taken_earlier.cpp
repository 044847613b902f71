#include "run/names_taken_earlier.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace quillmere::detail {

std::vector<bool> namesTakenEarlier(const PathList& files)
{
    using View = PathList::View;
    // Hashes, not names: a million names side by side would cost more than the run saves.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
    keyed.reserve(files.size());
#ifdef _WIN32
    const View separators = L"\\/";
#else
    const View separators = "/";
#endif
    for (std::size_t i = 0; i < files.size(); ++i) {
        const View rest = files.rest(i);
        const std::size_t slash = rest.find_last_of(separators);
        const View name = slash == View::npos ? rest : rest.substr(slash + 1);
        keyed.emplace_back(std::hash<View>{}(name), static_cast<std::uint32_t>(i));
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<bool> taken(files.size());
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        if (keyed[i].first == keyed[i - 1].first) {
            taken[keyed[i].second] = true;
        }
    }
    return taken;
}

} // namespace quillmere::detail
