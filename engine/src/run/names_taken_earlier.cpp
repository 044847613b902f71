#include "run/names_taken_earlier.h"

#include <array>
#include <cstdint>
#include <functional>

namespace quillmere::detail {
namespace {

// Asks for the memory at `place` to be brought into the cache; a hint, nothing where the
// compiler has none.
void prefetch(const void* place)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(place);
#else
    (void)place;
#endif
}

} // namespace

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
    const auto hashOf = [&files](std::size_t i) {
        const View rest = files.rest(i);
        return std::hash<View>{}(rest.substr(nameStartOf(rest)));
    };
    // At a million names the table is far larger than the cache, and each look at it would wait
    // for memory: the place of the name some files ahead is asked for early, so that it has come
    // by the time that file's turn does.
    constexpr std::size_t ahead = 8;
    std::array<std::uint64_t, ahead> upcoming{};
    const auto lookAhead = [&](std::size_t i) {
        if (i < files.size()) {
            upcoming[i % ahead] = hashOf(i);
            prefetch(&seen[upcoming[i % ahead] & (places - 1)]);
        }
    };
    for (std::size_t i = 0; i < ahead; ++i) {
        lookAhead(i);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::uint64_t hash = upcoming[i % ahead];
        lookAhead(i + ahead);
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
