/*
 * Turns a scanned listing into search text and filters files by category and query. The
 * constructor lays all names, in search form, end to end in one string, each closed by '\0', notes
 * where each starts, and keeps one text per folder. filter() searches that string in one sweep,
 * while narrow() tests given candidates one by one. In both, a file passes when its category fits
 * and the query is empty or lies in its name or its folder's text. Queries must already be in the
 * form searchText() gives.
 */
#include "controller/file_store.h"

#include "controller/search_text.h"
#include "controller/substring_finder.h"

#include "quillmere/paths.h"

#include <algorithm>

namespace quillmere::ui {

namespace {

// A name as text to show; on POSIX straight from its bytes, without making a path of it.
std::string displayName(NativeView name)
{
#ifdef _WIN32
    return displayText(std::filesystem::path(name));
#else
    return sanitizeUtf8(name);
#endif
}

} // namespace

FileStore::FileStore(FolderListing listing) : m_listing(std::move(listing))
{
    m_listing.shrinkToFit();
    const auto& files = m_listing.files();
    m_nameStarts.reserve(files.size() + 1);
    m_blockStarts.reserve(files.size() / blockSize + 1);
    std::size_t bytes = 0;
    for (const auto& f : files) {
        bytes += f.nameLength + 1;
    }
    m_lowerNames.reserve(bytes + bytes / 8);
    // Runs before each name and once after the last, so n files give n + 1 starts. Name 4096 opens
    // block 1 and has offset 0 there, which keeps offsets within 32 bits.
    auto markStart = [&] {
        if (m_nameStarts.size() % blockSize == 0) {
            m_blockStarts.push_back(m_lowerNames.size());
        }
        m_nameStarts.push_back(static_cast<std::uint32_t>(m_lowerNames.size() - m_blockStarts.back()));
    };
    for (const auto& f : files) {
        markStart();
        m_lowerNames += searchText(displayName(m_listing.nameOf(f)));
        m_lowerNames.push_back('\0');
    }
    // The end mark: the length of the last name, and the search for a hit's owner in filter(),
    // read the start after it.
    markStart();
    m_lowerNames.shrink_to_fit();

    m_lowerFolders.reserve(m_listing.folderCount());
    m_folderTexts.reserve(m_listing.folderCount());
    for (std::uint32_t i = 0; i < m_listing.folderCount(); ++i) {
        const std::string text = displayText(std::filesystem::path(m_listing.folder(i)));
        m_lowerFolders.push_back(searchText(text));
        m_folderTexts.push_back(QString::fromStdString(text));
    }
}

QString FileStore::nameText(std::size_t index) const
{
    return QString::fromStdString(displayName(m_listing.nameOf(file(index))));
}

std::string_view FileStore::lowerName(std::size_t index) const
{
    // The final - 1 leaves out the '\0'. With "a.txt" and "b.md" the starts are 0, 6 and 11, so
    // name 1 has 11 - 6 - 1 = 4 bytes.
    const std::size_t start = nameStart(index);
    return std::string_view(m_lowerNames).substr(start, nameStart(index + 1) - start - 1);
}

// Searches each folder's text once, however many files share it; the result is indexed by
// ScannedFile::folder.
std::vector<std::uint8_t> FileStore::folderMatches(const std::string& query) const
{
    std::vector<std::uint8_t> matches(m_lowerFolders.size(), 0);
    for (std::size_t i = 0; i < m_lowerFolders.size(); ++i) {
        matches[i] = m_lowerFolders[i].find(query) != std::string::npos ? 1 : 0;
    }
    return matches;
}

std::vector<std::uint32_t> FileStore::filter(const FileFilter& filter) const
{
    const auto& files = m_listing.files();
    const std::size_t count = files.size();
    std::vector<std::uint32_t> out;
    const bool anyCategory = !filter.category;

    if (filter.query.empty()) {
        out.reserve(anyCategory ? count : count / 4);
        for (std::size_t i = 0; i < count; ++i) {
            if (anyCategory || files[i].category == *filter.category) {
                out.push_back(static_cast<std::uint32_t>(i));
            }
        }
        return out;
    }

    // Files pass in ascending order: those whose name holds the query, as the search meets them,
    // and between them those whose folder does. Without a folder that matches, only the names
    // found are looked at, not the whole list.
    const std::vector<std::uint8_t> folderHit = folderMatches(filter.query);
    const bool anyFolderHit = std::find(folderHit.begin(), folderHit.end(), 1) != folderHit.end();
    const auto passesCategory = [&](const ScannedFile& f) { return anyCategory || f.category == *filter.category; };
    std::size_t next = 0; // the first file not yet decided
    // Keeps the output ascending. With name hits at files 2 and 5 and a folder hit at 3, the first
    // hit settles 0 and 1 and adds 2, the second settles 3 and 4, adding 3, and then adds 5.
    const auto takeFolderHitsBefore = [&](std::size_t end) {
        for (; anyFolderHit && next < end; ++next) {
            const ScannedFile& f = files[next];
            if (folderHit[f.folder] && passesCategory(f)) {
                out.push_back(static_cast<std::uint32_t>(next));
            }
        }
        next = end;
    };
    // One pass of a substring search over all names at once; the '\0' after each name keeps a
    // hit inside one name, since a query never holds '\0'.
    if (filter.query.find('\0') == std::string::npos) {
        const std::string_view all(m_lowerNames);
        const SubstringFinder finder(filter.query);
        std::size_t owner = 0;
        std::size_t pos = finder.findIn(all, 0);
        while (pos != std::string_view::npos) {
            // Hits come in ascending order, so the owner moves only forward; the end mark stops it
            // at the last file.
            while (nameStart(owner + 1) <= pos) {
                ++owner;
            }
            takeFolderHitsBefore(owner);
            if (passesCategory(files[owner])) {
                out.push_back(static_cast<std::uint32_t>(owner));
            }
            next = owner + 1;
            // Going on from the next name lists a file once even when its name holds the query
            // twice.
            const std::size_t after = nameStart(owner + 1);
            if (after >= all.size()) {
                break;
            }
            pos = finder.findIn(all, after);
        }
    }
    takeFolderHitsBefore(count);
    return out;
}

// Equals filter() only if the candidates hold every file that passes: with the same category, the
// result for "ab" will do for "abc".
std::vector<std::uint32_t> FileStore::narrow(const FileFilter& filter, std::span<const std::uint32_t> candidates) const
{
    std::vector<std::uint32_t> out;
    const bool anyCategory = !filter.category;
    const std::vector<std::uint8_t> folderHit =
        filter.query.empty() ? std::vector<std::uint8_t>() : folderMatches(filter.query);
    const auto& files = m_listing.files();
    for (const std::uint32_t i : candidates) {
        const ScannedFile& f = files[i];
        if (!anyCategory && f.category != *filter.category) {
            continue;
        }
        // The empty query must be tested first, since folderHit then has no elements to index.
        if (!filter.query.empty() && !folderHit[f.folder] &&
            lowerName(i).find(filter.query) == std::string_view::npos) {
            continue;
        }
        out.push_back(i);
    }
    return out;
}

} // namespace quillmere::ui
