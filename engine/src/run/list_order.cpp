#include "run/list_order.h"

#include "quillmere/file_order.h"
#include "quillmere/packed_texts.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace quillmere::detail {
namespace {

using View = PathList::View;

// The folder part of a path below the shared folder, without its last separator ("" for a file
// directly in the shared folder).
View folderOf(View rest)
{
#ifdef _WIN32
    const std::size_t separator = rest.find_last_of(L"\\/");
#else
    const std::size_t separator = rest.rfind('/');
#endif
    return separator == View::npos ? View() : rest.substr(0, separator);
}

// A key's folder part: everything up to its last "/" (a key always has one).
std::string_view folderKeyOf(std::string_view key)
{
    return key.substr(0, key.rfind('/') + 1);
}

} // namespace

std::vector<std::uint32_t> listOrderOf(const PathList& files)
{
    // Each file's key, and its folder by number: files of one folder come one after another,
    // so a folder is looked up only where the folder changes.
    PackedTexts<char> keys;
    keys.reserve(files.size());
    std::vector<std::uint32_t> folderOfFile(files.size());
    std::unordered_map<View, std::uint32_t> folderNumbers;
    std::vector<std::uint32_t> firstFileOf; // by folder: a file whose key gives the folder's key
    View lastFolder;
    std::uint32_t lastNumber = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const View rest = files.rest(i);
        keys.add(fileSortKeyOf(rest));
        const View folder = folderOf(rest);
        if (i == 0 || folder != lastFolder) {
            const auto [place, added] =
                folderNumbers.try_emplace(folder, static_cast<std::uint32_t>(firstFileOf.size()));
            if (added) {
                firstFileOf.push_back(static_cast<std::uint32_t>(i));
            }
            lastFolder = folder;
            lastNumber = place->second;
        }
        folderOfFile[i] = lastNumber;
    }

    // The folders in the order of their keys, and for each the last place whose key starts with
    // its own: the folders below it, which follow it directly. Files of two folders neither of
    // which holds the other are in the order of their folders, whatever their names.
    const auto folderKey = [&](std::uint32_t folder) { return folderKeyOf(keys[firstFileOf[folder]]); };
    std::vector<std::uint32_t> byKey(firstFileOf.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int order = compareFileSortKeys(folderKey(a), folderKey(b));
        return order != 0 ? order < 0 : a < b;
    });
    struct Rank {
        std::uint32_t rank;
        std::uint32_t lastBelow;
    };
    std::vector<Rank> ranks(byKey.size());
    for (std::uint32_t rank = 0; rank < byKey.size(); ++rank) {
        const std::string_view key = folderKey(byKey[rank]);
        const auto after = std::partition_point(byKey.begin() + rank + 1, byKey.end(),
                                                [&](std::uint32_t f) { return folderKey(f).starts_with(key); });
        ranks[byKey[rank]] = {rank, static_cast<std::uint32_t>(after - byKey.begin() - 1)};
    }

    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t folderA = folderOfFile[a];
        const std::uint32_t folderB = folderOfFile[b];
        if (folderA != folderB) {
            const Rank& rankA = ranks[folderA];
            const Rank& rankB = ranks[folderB];
            if (rankA.rank < rankB.rank && rankB.rank > rankA.lastBelow) {
                return true;
            }
            if (rankB.rank < rankA.rank && rankA.rank > rankB.lastBelow) {
                return false;
            }
        }
        const int byKeys = compareFileSortKeys(keys[a], keys[b]);
        return byKeys != 0 ? byKeys < 0 : a < b;
    });
    return order;
}

} // namespace quillmere::detail
