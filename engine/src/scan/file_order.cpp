// The file list's order, compared without building the key's text for every file.

#include "quillmere/file_order.h"
#include "quillmere/folder_scan.h"
#include "quillmere/paths.h"

#include "text/text_case.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

// The sort key is the lower-cased folder with "/" after it, then the lower-cased name; the two
// are made apart so a listing lowers each folder once, not once per file.
std::string folderKey(const fs::path& relativeDir)
{
#ifdef _WIN32
    // "/" between folders too: "\\" sorts after letters and digits, and keys must order as on POSIX.
    std::wstring text = relativeDir.native();
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return detail::lowerUtf8(displayText(fs::path(std::move(text)))) + "/";
#else
    return detail::lowerUtf8(displayText(relativeDir)) + "/";
#endif
}

std::string nameKey(NativeView name)
{
#ifdef _WIN32
    return detail::lowerUtf8(displayText(fs::path(name)));
#else
    return detail::lowerUtf8(detail::replaceInvalidUtf8(name));
#endif
}

bool isAscii(NativeView name)
{
    using Unit = std::make_unsigned_t<fs::path::value_type>;
    return std::all_of(name.begin(), name.end(), [](fs::path::value_type c) { return static_cast<Unit>(c) < 0x80; });
}

unsigned char lowerAscii(fs::path::value_type c)
{
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// A name's sort key: a name of plain ASCII is its own key once its letters are lowered, which is
// done as it is read; any other name has its key made once, ahead of the sort.
class NameKey {
public:
    static NameKey ascii(NativeView name) { return NameKey(name.data(), nullptr, name.size()); }
    static NameKey made(std::string_view key) { return NameKey(nullptr, key.data(), key.size()); }

    std::size_t size() const { return m_size; }
    unsigned char operator[](std::size_t i) const
    {
        return m_ascii ? lowerAscii(m_ascii[i]) : static_cast<unsigned char>(m_made[i]);
    }

private:
    NameKey(const fs::path::value_type* ascii, const char* made, std::size_t size)
        : m_ascii(ascii)
        , m_made(made)
        , m_size(size)
    {
    }

    const fs::path::value_type* m_ascii;
    const char* m_made;
    std::size_t m_size;
};

// A file's whole key, read as the concatenation of its folder's key and its name's key.
struct JoinedKey {
    std::string_view folder;
    NameKey name;

    std::size_t size() const { return folder.size() + name.size(); }
    unsigned char operator[](std::size_t i) const
    {
        return i < folder.size() ? static_cast<unsigned char>(folder[i]) : name[i - folder.size()];
    }
};

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The end of the run of digits in `key` that starts at `i`.
template <typename Key>
std::size_t digitsEnd(const Key& key, std::size_t i)
{
    while (i < key.size() && isDigit(static_cast<unsigned char>(key[i]))) {
        ++i;
    }
    return i;
}

// Natural order of two keys from `from` on, where both hold the same text before it and a run of
// digits does not run across it: negative, 0 (the same key) or positive. Runs of digits compare
// by their value, everything else byte by byte.
template <typename Key>
int compareNaturalFrom(const Key& a, const Key& b, std::size_t from)
{
    std::size_t i = from;
    std::size_t j = from;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (isDigit(x) && isDigit(y)) {
            const std::size_t endA = digitsEnd(a, i);
            const std::size_t endB = digitsEnd(b, j);
            const std::size_t runA = endA - i;
            const std::size_t runB = endB - j;
            while (i + 1 < endA && a[i] == '0') {
                ++i;
            }
            while (j + 1 < endB && b[j] == '0') {
                ++j;
            }
            if (endA - i != endB - j) {
                return endA - i < endB - j ? -1 : 1;
            }
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j]) {
                    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
                }
            }
            // The same number: fewer leading zeros first ("1" before "01"), decided here so the
            // order of two folders is the order of everything in them.
            if (runA != runB) {
                return runA < runB ? -1 : 1;
            }
            continue;
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j ? -1 : 1;
    }
    return 0;
}

// Orders files by their keys and, between equal keys, by the order they were added in (their
// names lie in the listing in that order).
class KeyOrder {
public:
    explicit KeyOrder(const FolderListing& listing) : m_listing(listing)
    {
        m_folderKeys.reserve(listing.folderCount());
        for (std::uint32_t i = 0; i < listing.folderCount(); ++i) {
            m_folderKeys.add(folderKey(fs::path(listing.folder(i))));
        }
        rankFolders();
        std::vector<const ScannedFile*> made;
        for (const ScannedFile& file : listing.files()) {
            if (!isAscii(listing.nameOf(file))) {
                made.push_back(&file);
            }
        }
        std::sort(made.begin(), made.end(),
                  [](const ScannedFile* a, const ScannedFile* b) { return a->nameStart < b->nameStart; });
        m_madeNames.reserve(made.size());
        m_madeKeys.reserve(made.size());
        for (const ScannedFile* file : made) {
            m_madeKeys.add(nameKey(listing.nameOf(*file)));
            m_madeNames.push_back(file->nameStart);
        }
    }

    bool operator()(const ScannedFile& a, const ScannedFile& b) const
    {
        int order = 0;
        if (a.folder == b.folder) {
            order = compareNaturalFrom(nameKeyOf(a), nameKeyOf(b), 0);
        } else {
            const FolderRank& rankA = m_ranks[a.folder];
            const FolderRank& rankB = m_ranks[b.folder];
            if (rankA.rank < rankB.rank && rankB.rank > rankA.lastAfter) {
                return true;
            }
            if (rankB.rank < rankA.rank && rankA.rank > rankB.lastAfter) {
                return false;
            }
            // One folder's key starts the other's: the shorter one goes on into its name.
            const std::string_view folderA = folderKeyOf(a.folder);
            const std::string_view folderB = folderKeyOf(b.folder);
            order = compareNaturalFrom(JoinedKey{folderA, nameKeyOf(a)}, JoinedKey{folderB, nameKeyOf(b)},
                                       std::min(folderA.size(), folderB.size()));
        }
        return order != 0 ? order < 0 : a.nameStart < b.nameStart;
    }

private:
    // A folder's place among the folder keys in order, and the last place whose key starts with
    // its key (those follow it directly). Files of two folders whose keys do not start one another
    // are ordered by the folders alone.
    struct FolderRank {
        std::uint32_t rank;
        std::uint32_t lastAfter;
    };

    void rankFolders()
    {
        std::vector<std::uint32_t> byKey(m_folderKeys.size());
        std::iota(byKey.begin(), byKey.end(), 0u);
        std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
            return compareNaturalFrom(folderKeyOf(a), folderKeyOf(b), 0) < 0;
        });
        m_ranks.resize(byKey.size());
        for (std::uint32_t rank = 0; rank < byKey.size(); ++rank) {
            const std::string_view key = folderKeyOf(byKey[rank]);
            const auto after = std::partition_point(byKey.begin() + rank + 1, byKey.end(),
                                                    [&](std::uint32_t f) { return folderKeyOf(f).starts_with(key); });
            m_ranks[byKey[rank]] = {rank, static_cast<std::uint32_t>(after - byKey.begin() - 1)};
        }
    }

    std::string_view folderKeyOf(std::uint32_t folder) const { return m_folderKeys[folder]; }

    NameKey nameKeyOf(const ScannedFile& file) const
    {
        const NativeView name = m_listing.nameOf(file);
        if (m_madeNames.empty() || isAscii(name)) {
            return NameKey::ascii(name);
        }
        const auto made = static_cast<std::size_t>(
            std::lower_bound(m_madeNames.begin(), m_madeNames.end(), file.nameStart) - m_madeNames.begin());
        return NameKey::made(m_madeKeys[made]);
    }

    const FolderListing& m_listing;
    PackedTexts<char> m_folderKeys;         ///< by folder index
    std::vector<FolderRank> m_ranks;        ///< by folder index
    PackedTexts<char> m_madeKeys;           ///< the keys of names that are not plain ASCII
    std::vector<std::uint64_t> m_madeNames; ///< where those names start in the listing, in that order
};

} // namespace

std::string fileSortKey(const fs::path& relativeDir, const fs::path& name)
{
    return folderKey(relativeDir) + nameKey(name.native());
}

void fileSortKeyOf(NativeView relativePath, std::string& key)
{
#ifdef _WIN32
    const fs::path relative(relativePath);
    key = fileSortKey(relative.parent_path(), relative.filename());
#else
    if (isAscii(relativePath)) {
        // Most paths: the key is the path with its letters lowered ("/" ahead of a name with no
        // folder), made in one go.
        const std::size_t start = relativePath.find('/') == NativeView::npos ? 1 : 0;
        key.resize(start + relativePath.size());
        key[0] = '/';
        std::transform(relativePath.begin(), relativePath.end(), key.begin() + static_cast<std::ptrdiff_t>(start),
                       [](char c) { return static_cast<char>(lowerAscii(c)); });
        return;
    }
    const std::size_t slash = relativePath.rfind('/');
    const NativeView folder = slash == NativeView::npos ? NativeView() : relativePath.substr(0, slash);
    key = detail::lowerUtf8(detail::replaceInvalidUtf8(folder)) + "/" +
          nameKey(slash == NativeView::npos ? relativePath : relativePath.substr(slash + 1));
#endif
}

std::string fileSortKeyOf(NativeView relativePath)
{
    std::string key;
    fileSortKeyOf(relativePath, key);
    return key;
}

namespace {

// How many bytes `a` and `b` share at their start, compared eight at a time while they can be:
// two keys mostly share their folders' text.
std::size_t sharedStartOf(std::string_view a, std::string_view b)
{
    std::size_t same = 0;
    const std::size_t shorter = std::min(a.size(), b.size());
    for (std::uint64_t x, y; same + 8 <= shorter; same += 8) {
        std::memcpy(&x, a.data() + same, sizeof x);
        std::memcpy(&y, b.data() + same, sizeof y);
        if (x != y) {
            break;
        }
    }
    while (same < shorter && a[same] == b[same]) {
        ++same;
    }
    return same;
}

} // namespace

int compareFileSortKeys(std::string_view a, std::string_view b)
{
    // The natural order need only start where the keys part, or at the start of the run of
    // digits that runs up to there.
    std::size_t from = sharedStartOf(a, b);
    while (from > 0 && isDigit(static_cast<unsigned char>(a[from - 1]))) {
        --from;
    }
    return compareNaturalFrom(a, b, from);
}

namespace {

// The key a view stands for, read a byte at a time: a made key as it is, a path of plain ASCII
// with its letters lowered and "/" ahead of it when it has no folder. (A made key has no capital
// ASCII letters, so lowering them is done whatever the view.)
class ViewedKey {
public:
    explicit ViewedKey(const FileSortKeyView& view) : m_text(view.text), m_lead(!view.made && view.inNoFolder ? 1 : 0)
    {
    }

    std::size_t size() const { return m_text.size() + m_lead; }
    unsigned char operator[](std::size_t i) const { return i < m_lead ? '/' : lowerAscii(m_text[i - m_lead]); }
    std::size_t lead() const { return m_lead; }

private:
    std::string_view m_text;
    std::size_t m_lead;
};

} // namespace

FileSortKeyView FileSortKeyView::of(NativeView relativePath, std::string& made)
{
#ifndef _WIN32
    if (isAscii(relativePath)) {
        return {relativePath, false, relativePath.find('/') == NativeView::npos};
    }
#endif
    fileSortKeyOf(relativePath, made);
    return {made, true, false};
}

int compareFileSortKeys(const FileSortKeyView& a, const FileSortKeyView& b)
{
    const ViewedKey keyA(a);
    const ViewedKey keyB(b);
    // Where the two texts are alike byte for byte, so are their keys: the natural order need only
    // start where they part (as a lowered byte or a made one), or where the digits before it start.
    std::size_t from = 0;
    if (keyA.lead() == keyB.lead()) {
        from = sharedStartOf(a.text, b.text) + keyA.lead();
    }
    while (from > 0 && isDigit(keyA[from - 1])) {
        --from;
    }
    return compareNaturalFrom(keyA, keyB, from);
}

void sortInFileOrder(const FolderListing& listing, std::vector<ScannedFile>& files)
{
    // The order looks at the listing's files only while it is made, before the sort moves them.
    const KeyOrder order(listing);
    std::sort(files.begin(), files.end(), std::cref(order));
}

} // namespace quillmere
