#pragma once
// Folders an undo makes again: inside the run's root only, each with the mode the run found it
// with, never through a link or over a file, their times set once nothing more goes into them.

#include "record/undo_log.h"

#include "quillmere/log_lines.h"
#include "quillmere/packed_texts.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmere::detail {

/// Makes folders inside the run's root again, each with the mode the run found it with, and keeps
/// the ones it made so that their times can be set once nothing more goes into them.
class FolderMaker {
public:
    /// `resuming`: an earlier undo of the record was killed, and the folders the run's sweep
    /// removed that exist now are taken for ones it made (their modes and times are set again).
    FolderMaker(const UndoRecord& record, bool resuming);

    /// True when folders may be made at the normalised `folder`: the root or below it.
    bool mayMake(const std::filesystem::path& folder) const;

    /// Makes `folder` and its missing parents from the root down. A link or a file below the root
    /// on the way is not followed or replaced: it fails with not_a_directory.
    std::error_code ensure(const std::filesystem::path& folder);
    /// ensure() of the folder holding `path`, without making a path of it when it is known.
    std::error_code ensureFolderOf(const std::filesystem::path& path);

    /// Takes the folder found at `folder` (normalised, with the permission bits `mode`) for one
    /// ensure() made or met, without looking at the disk again; its parents are there, as it is.
    void found(const std::filesystem::path& folder, std::uint32_t mode);
    /// True when the folder of the normalised text `folder` is known to be a folder now (a text
    /// that is not normalised is never found).
    bool isReady(std::basic_string_view<std::filesystem::path::value_type> folder) const
    {
        return m_ready.contains(folder);
    }

    /// The folder that the last failed ensure() could not make.
    const std::filesystem::path& failedAt() const { return m_failedAt; }

    /// Gives the recorded folders made here their recorded times, deepest first, after all
    /// creation (making a folder changes its parent's time).
    void restoreTimes() const;

private:
    using View = std::basic_string_view<std::filesystem::path::value_type>;

    std::error_code ensureNormalised(const std::filesystem::path& target);
    std::error_code ensureOne(const std::filesystem::path& folder, bool& made);
    /// What ensureOne() does with a folder that is there: true when it counts as made.
    bool takeExisting(const std::filesystem::path& folder, std::uint32_t mode);
    void noteReady(const std::filesystem::path& folder, bool made);
    /// The record of the normalised `folder`, if the run recorded it.
    const FolderRecord* recorded(View folder) const;

    // An undo of a million files may make a hundred thousand folders: their texts are kept once,
    // back to back, and the lookups hold views of them.
    std::filesystem::path m_root;
    PackedTexts<std::filesystem::path::value_type> m_texts;   ///< texts the views below read
    std::unordered_map<View, const FolderRecord*> m_recorded; ///< by canonical text
    std::vector<View> m_made;                                 ///< folders this undo made
    std::unordered_set<View> m_ready;                         ///< known to be folders now
    std::filesystem::path m_failedAt;
    bool m_resuming = false;
};

/// "could not make the folder …: …" for the folder the last failed ensure() could not make.
std::string folderFailure(const FolderMaker& folders, const std::error_code& ec);

/// Makes again the folders the run's sweep removed and, for a run that died, every recorded
/// folder that is missing; one warning line for each that cannot be made.
void remakeRecordedFolders(const UndoRecord& record, FolderMaker& folders, LogLines& lines);

} // namespace quillmere::detail
