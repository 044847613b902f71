#include "run/names_taken_earlier.h"

#include <cstdint>
#include <functional>

namespace quillmere::detail {

std::vector<bool> namesTakenEarlier(const PathList& files)
{
    using View = PathList::View;
    // The hashes of the names met so far, in a table of twice as many places as there are files
    // (linear probing, zero for a free place): a million names side by side would cost more than
    // the run saves.
    std::size_t places = 16;
    while (places < 2 * files.size()) {
        places *= 2;
    }
    std::vector<std::uint64_t> seen(places, 0);
    std::vector<bool> taken(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const View rest = files.rest(i);
#ifdef _WIN32
        const std::size_t slash = rest.find_last_of(L"\\/");
#else
        const std::size_t slash = rest.rfind('/'); // one pass, not a search of a set per letter
#endif
        std::uint64_t hash = std::hash<View>{}(slash == View::npos ? rest : rest.substr(slash + 1));
        hash += hash == 0;
        for (std::size_t place = hash & (places - 1);; place = (place + 1) & (places - 1)) {
            if (seen[place] == 0) {
                seen[place] = hash;
                break;
            }
            if (seen[place] == hash) {
                taken[i] = true;
                break;
            }
        }
    }
    return taken;
}

} // namespace quillmere::detail
