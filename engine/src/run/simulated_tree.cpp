/*
 * Answers what would stand at a path by laying the recorded changes over the real disk: placed
 * files win, then taken files and removed folders hide what is there, and only then is the disk
 * asked. place and takeAway move a path between m_placed and m_taken, so it is never in both, and
 * keep the per-folder counts that wouldBeEmpty reads.
 */
#include "run/simulated_tree.h"

namespace fs = std::filesystem;

namespace quillmere::detail {

using fileops::EntryKind;

EntryKind SimulatedTree::kindOf(const fs::path& path) const
{
    if (m_placed.contains(path.native())) {
        return EntryKind::file;
    }
    if (m_taken.contains(path.native()) || m_removedFolders.contains(path.native())) {
        return EntryKind::none;
    }
    return fileops::kindOf(path); // as the run itself asks
}

bool SimulatedTree::isPlainFile(const fs::path& path) const
{
    if (m_placed.contains(path.native())) {
        return true;
    }
    return !m_taken.contains(path.native()) && fileops::linkKindOf(path) == EntryKind::file;
}

void SimulatedTree::place(const fs::path& from, const fs::path& to, bool moving)
{
    if (m_keepOrigins) {
        // A file placed by the run stands for the file it came from.
        const auto earlier = m_origins.find(from.native());
        // Moving a to b and then b to c records a for c, so contentOf leads to a file that is
        // really on disk.
        fs::path::string_type origin = earlier != m_origins.end() ? earlier->second : from.native();
        m_origins.insert_or_assign(to.native(), std::move(origin));
    }
    // Counted only when newly placed: takeAway subtracts once, however often the path was
    // overwritten.
    if (m_placed.insert(to.native()).second) {
        ++m_placedIn[to.parent_path().native()];
    }
    m_taken.erase(to.native());
    // Must follow the origin lookup, because takeAway erases the origin of `from`.
    if (moving) {
        takeAway(from);
    }
}

void SimulatedTree::takeAway(const fs::path& path)
{
    if (m_placed.erase(path.native()) > 0) {
        --m_placedIn[path.parent_path().native()];
        m_origins.erase(path.native());
    }
    // Recorded for placed paths too, or a file on disk under the same name would show through
    // again.
    m_taken.insert(path.native());
}

fs::path SimulatedTree::contentOf(const fs::path& path) const
{
    if (m_placed.contains(path.native())) {
        const auto origin = m_origins.find(path.native());
        return origin != m_origins.end() ? fs::path(origin->second) : path;
    }
    if (m_taken.contains(path.native()) || fileops::linkKindOf(path) != EntryKind::file) {
        return {};
    }
    return path;
}

bool SimulatedTree::wouldBeEmpty(const fs::path& folder) const
{
    if (kindOf(folder) != EntryKind::directory) {
        return false;
    }
    // The walk below sees only the disk, so placed files are checked here; a count can have
    // dropped back to 0.
    if (const auto placed = m_placedIn.find(folder.native()); placed != m_placedIn.end() && placed->second > 0) {
        return false;
    }
    bool empty = true;
    fileops::walkTree(
        folder,
        [&](const fileops::WalkEntry& entry) {
            const bool gone = entry.kind == EntryKind::directory ? m_removedFolders.contains(entry.path)
                                                                 : m_taken.contains(entry.path);
            empty = empty && gone;
            return false; // one level is enough: a folder below counts through its own removal
        },
        [&](const fs::path&, std::error_code) { empty = false; });
    return empty;
}

void SimulatedTree::folderRemoved(const fs::path& folder)
{
    m_removedFolders.insert(folder.native());
}

} // namespace quillmere::detail
