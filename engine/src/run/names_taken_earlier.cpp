#include "run/names_taken_earlier.h"

#include <cstdint>
#include <functional>

namespace quillmere::detail {

std::vector<bool> namesTakenEarlier(const PathList& files)
{
    using View = PathList::View;
    // The names met so far, in a table of twice as many places as there are files (linear
    // probing): a name's hash picks its place by its low bits and is kept by its high 32 (never
    // zero, which marks a free place). A million names side by side would cost more than the run
    // saves, and half-width entries keep the table in cache longer; two names that share a
    // check only send the later file the careful way, which finds its name free.
    std::size_t places = 16;
    while (places < 2 * files.size()) {
        places *= 2;
    }
    std::vector<std::uint32_t> seen(places, 0);
    std::vector<bool> taken(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const View rest = files.rest(i);
        const std::uint64_t hash = std::hash<View>{}(rest.substr(nameStartOf(rest)));
        const std::uint32_t check = static_cast<std::uint32_t>(hash >> 32) | 1u;
        for (std::size_t place = hash & (places - 1);; place = (place + 1) & (places - 1)) {
            if (seen[place] == 0) {
                seen[place] = check;
                break;
            }
            if (seen[place] == check) {
                taken[i] = true;
                break;
            }
        }
    }
    return taken;
}

} // namespace quillmere::detail
