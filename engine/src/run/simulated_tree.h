#pragma once
// What a dry run knows of the folders as the run would leave them: the folders as they are now,
// with the files it would have placed added and the files a move would have taken away gone. So
// a dry run meets the same clashes, picks the same free names and empties the same folders as
// the run it predicts.

#include "platform/file_ops.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace quillmere::detail {

class SimulatedTree {
public:
    /// What would stand at `path` by now, asked as the run asks (a link is followed).
    fileops::EntryKind kindOf(const std::filesystem::path& path) const;

    /// True when a plain file would stand at `path` (a link is not followed).
    bool isPlainFile(const std::filesystem::path& path) const;

    /// The file at `from` would now stand at `to` too; a move takes it from `from`.
    void place(const std::filesystem::path& from, const std::filesystem::path& to, bool moving);

    /// The file at `path` would be gone (to the trash).
    void takeAway(const std::filesystem::path& path);

    /// From now on remember which file each placed path came from, for contentOf. Only a run
    /// that compares contents asks: a dry run over a million files keeps no second path per file.
    void keepOrigins() { m_keepOrigins = true; }

    /// The file on disk whose bytes would stand at `path` as a plain file (a link is not
    /// followed): the file placed there, or the one there now; empty when there would be none.
    /// Needs keepOrigins() for the files placed.
    std::filesystem::path contentOf(const std::filesystem::path& path) const;

    /// True when the folder would hold nothing by now: every file in it taken away by a move,
    /// every folder in it removed (told by folderRemoved), nothing placed in it. A folder that
    /// cannot be read counts as not empty, as its removal would fail.
    bool wouldBeEmpty(const std::filesystem::path& folder) const;

    /// The sweep would have removed the empty folder `folder`.
    void folderRemoved(const std::filesystem::path& folder);

private:
    std::unordered_set<fileops::PathText> m_placed;
    std::unordered_map<fileops::PathText, fileops::PathText> m_origins; ///< placed path: the file it came from
    bool m_keepOrigins = false;
    std::unordered_set<fileops::PathText> m_taken;
    std::unordered_set<fileops::PathText> m_removedFolders;
    std::unordered_map<fileops::PathText, std::size_t> m_placedIn; ///< files placed, by folder
};

} // namespace quillmere::detail
