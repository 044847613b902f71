#include "run/list_order.h"

#include "quillmere/file_order.h"
#include "quillmere/packed_texts.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillmere::detail {
namespace {

using View = PathList::View;

// The folder part of a path below the shared folder, without its last separator ("" for a file
// directly in the shared folder).
View folderOf(View rest)
{
    const std::size_t nameStart = nameStartOf(rest);
    return nameStart == 0 ? View() : rest.substr(0, nameStart - 1);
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
    // so a folder is looked up only where the folder changes. A path of plain ASCII stands for
    // its own key; only the others have theirs made.
    PackedTexts<char> madeKeys;
    std::vector<FileSortKeyView> keys(files.size());
    std::vector<std::uint32_t> folderOfFile(files.size());
    std::unordered_map<View, std::uint32_t> folderNumbers;
    PackedTexts<char> folderKeys; // by folder
    View lastFolder;
    std::uint32_t lastNumber = 0;
    std::string keyText;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const View rest = files.rest(i);
        keys[i] = FileSortKeyView::of(rest, keyText);
        if (keys[i].made) {
            keys[i].text = madeKeys[madeKeys.add(keyText)];
        }
        const View folder = folderOf(rest);
        if (i == 0 || folder != lastFolder) {
            const auto [place, added] =
                folderNumbers.try_emplace(folder, static_cast<std::uint32_t>(folderKeys.size()));
            if (added) {
                fileSortKeyOf(rest, keyText);
                folderKeys.add(folderKeyOf(keyText));
            }
            lastFolder = folder;
            lastNumber = place->second;
        }
        folderOfFile[i] = lastNumber;
    }

    // The folders in the order of their keys, and for each the last place whose key starts with
    // its own: the folders below it, which follow it directly. Files of two folders neither of
    // which holds the other are in the order of their folders, whatever their names.
    const auto folderKey = [&](std::uint32_t folder) { return folderKeys[folder]; };
    std::vector<std::uint32_t> byKey(folderKeys.size());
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

    // The files by their folders' ranks, each folder's own in the order of their keys.
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        const int byKeys = compareFileSortKeys(keys[a], keys[b]);
        return byKeys != 0 ? byKeys < 0 : a < b;
    };
    std::vector<std::uint32_t> startOf(ranks.size() + 1, 0); // by rank: where its files start
    for (const std::uint32_t folder : folderOfFile) {
        ++startOf[ranks[folder].rank + 1];
    }
    std::partial_sum(startOf.begin(), startOf.end(), startOf.begin());
    std::vector<std::uint32_t> order(files.size());
    {
        std::vector<std::uint32_t> next(startOf.begin(), startOf.end() - 1);
        for (std::uint32_t i = 0; i < files.size(); ++i) {
            order[next[ranks[folderOfFile[i]].rank]++] = i;
        }
    }
    for (std::size_t rank = 0; rank < ranks.size(); ++rank) {
        std::sort(order.begin() + startOf[rank], order.begin() + startOf[rank + 1], before);
    }

    // A folder's own files go among those of the folders below it, which already stand in order
    // (the deepest are done first): each finds its place by halving, so a folder's few files do
    // not compare against all that lies below it.
    std::vector<std::uint32_t> merged;
    for (std::size_t rank = ranks.size(); rank-- > 0;) {
        const std::uint32_t lastBelow = ranks[byKey[rank]].lastBelow;
        const auto own = order.begin() + startOf[rank];
        const auto below = order.begin() + startOf[rank + 1];
        const auto end = order.begin() + startOf[lastBelow + 1];
        if (own == below || below == end) {
            continue;
        }
        merged.clear();
        auto from = below;
        for (auto file = own; file != below; ++file) {
            const auto place = std::lower_bound(from, end, *file, before);
            merged.insert(merged.end(), from, place);
            merged.push_back(*file);
            from = place;
        }
        merged.insert(merged.end(), from, end);
        std::copy(merged.begin(), merged.end(), own);
    }
    return order;
}

} // namespace quillmere::detail
