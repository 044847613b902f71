#include "undo/undo_folders.h"

#include "quillmere/log_text.h"
#include "quillmere/paths.h"

#include "platform/file_ops.h"

#include <algorithm>
#include <iterator>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using fileops::EntryKind;

// pathEquals for two normalised paths. Without letter case to fold (POSIX), a normalised path's
// text is its canonical one: the folders an undo asks about are compared and looked up as they
// are, no path made of them.
bool sameNormalised(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    return pathEquals(a, b);
#else
    return a.native() == b.native();
#endif
}

// True when the normalised `path` is the normalised `folder` itself or lies below it.
bool normalisedAtOrWithin(const fs::path& path, const fs::path& folder)
{
#ifdef _WIN32
    const fs::path key = canonicalPath(path);
    const fs::path folderKey = canonicalPath(folder);
    return key == folderKey || isWithin(key, folderKey);
#else
    return path.native() == folder.native() || isWithin(path, folder);
#endif
}

// The mode a folder the run did not record gets: its parent's. A shared parent such as /tmp
// (sticky, open to all) does not pass on its openness: what the user keeps there is theirs.
std::uint32_t inheritedMode(const fs::path& parent)
{
    const std::uint32_t mode = fileops::permissionsOf(parent).value_or(0700);
    constexpr std::uint32_t sticky = 01000;
    return (mode & sticky) ? (mode & 02755) : (mode & 02777);
}

} // namespace

FolderMaker::FolderMaker(const UndoRecord& record, bool resuming)
    : m_root(record.root.is_absolute() ? normalisedPath(record.root) : fs::path())
    , m_resuming(resuming)
{
    for (const FolderRecord& folder : record.folders) {
        // The record's own text when it is the canonical one already, as a run writes it.
        if (isNormalisedText(folder.path)) {
            m_recorded.emplace(View(folder.path), &folder);
            continue;
        }
        const fs::path key = canonicalPath(folder.path);
        m_recorded.emplace(m_texts[m_texts.add(key.native())], &folder);
    }
}

bool FolderMaker::mayMake(const fs::path& folder) const
{
    return !m_root.empty() && folder.is_absolute() && normalisedAtOrWithin(folder, m_root);
}

std::error_code FolderMaker::ensure(const fs::path& folder)
{
    // Most entries go back into a folder an earlier entry needed too: it is known to be there
    // (the set holds normalised paths, so a path found in it as given is one).
    if (m_ready.contains(folder.native())) {
        return {};
    }
    return ensureNormalised(normalisedPath(folder));
}

std::error_code FolderMaker::ensureNormalised(const fs::path& target)
{
    if (m_ready.contains(target.native())) {
        return {};
    }
    if (!mayMake(target)) {
        m_failedAt = target;
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    std::vector<fs::path> chain;
    for (fs::path step = target;; step = step.parent_path()) {
        if (m_ready.contains(step.native())) {
            break;
        }
        chain.push_back(step);
        if (sameNormalised(step, m_root)) {
            break;
        }
    }
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        bool made = false;
        if (auto ec = ensureOne(*step, made)) {
            m_failedAt = *step;
            return ec;
        }
        noteReady(*step, made);
    }
    return {};
}

void FolderMaker::noteReady(const fs::path& folder, bool made)
{
    const View text = m_texts[m_texts.add(folder.native())];
    m_ready.insert(text);
    if (made) {
        m_made.push_back(text);
    }
}

void FolderMaker::found(const fs::path& folder, std::uint32_t mode)
{
    if (!isReady(folder.native()) && mayMake(folder)) {
        noteReady(folder, takeExisting(folder, mode));
    }
}

std::error_code FolderMaker::ensureFolderOf(const fs::path& path)
{
#ifndef _WIN32
    // Most entries go back into a folder an earlier entry needed too.
    const View text(path.native());
    const std::size_t slash = text.rfind('/');
    if (slash != View::npos && slash > 0 && m_ready.contains(text.substr(0, slash))) {
        return {};
    }
#endif
    return ensureNormalised(path.parent_path());
}

void FolderMaker::restoreTimes() const
{
    struct Timed {
        std::size_t depth; ///< separators in the folder's normalised text
        View folder;
        std::int64_t mtime;
    };
    std::vector<Timed> timed;
    for (const View made : m_made) {
        const FolderRecord* folder = recorded(made);
        if (folder && folder->mtime != 0) {
            timed.push_back(
                {static_cast<std::size_t>(std::count(made.begin(), made.end(), fs::path::preferred_separator)), made,
                 folder->mtime});
        }
    }
    std::sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.depth > b.depth; });
    for (const Timed& folder : timed) {
        fileops::setModificationTime(fs::path(folder.folder), folder.mtime);
    }
}

std::error_code FolderMaker::ensureOne(const fs::path& folder, bool& made)
{
    std::uint32_t mode = 0;
    const EntryKind kind = fileops::linkKindOf(folder, mode);
    if (kind == EntryKind::directory) {
        made = takeExisting(folder, mode);
        return {};
    }
    // The root itself may be reached through a link, as the run reached it.
    if (kind == EntryKind::symlink && folder == m_root && fileops::kindOf(folder) == EntryKind::directory) {
        return {};
    }
    if (kind != EntryKind::none) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    const FolderRecord* known = recorded(folder.native());
    if (auto ec = fileops::createDirectoryWithMode(folder, known ? known->mode : inheritedMode(folder.parent_path()))) {
        return ec;
    }
    made = true;
    return {};
}

bool FolderMaker::takeExisting(const fs::path& folder, std::uint32_t mode)
{
    // An undo killed between making a folder and giving it its mode left it with another.
    const FolderRecord* known = m_resuming ? recorded(folder.native()) : nullptr;
    if (!known || !known->removed) {
        return false;
    }
    if (mode != known->mode) { // met once: ensure() knows the folders it has seen
        fileops::setFolderPermissions(folder, known->mode);
    }
    return true;
}

const FolderRecord* FolderMaker::recorded(View folder) const
{
#ifdef _WIN32
    const fs::path key = canonicalPath(fs::path(folder));
    const auto found = m_recorded.find(View(key.native()));
#else
    const auto found = m_recorded.find(folder);
#endif
    return found == m_recorded.end() ? nullptr : found->second;
}

std::string folderFailure(const FolderMaker& folders, const std::error_code& ec)
{
    return "could not make the folder " + displayText(folders.failedAt()) + ": " + fileops::describe(ec);
}

void remakeRecordedFolders(const UndoRecord& record, FolderMaker& folders, LogLines& lines)
{
    for (const FolderRecord& folder : record.folders) {
        if (!folder.removed && !record.unfinished) {
            continue;
        }
        // Most are made or met already by the files that went back into them.
        if (folders.isReady(folder.path)) {
            continue;
        }
        const fs::path path = normalisedPath(folder.path);
        if (!folders.mayMake(path)) {
            continue;
        }
        std::uint32_t mode = 0;
        const EntryKind kind = fileops::linkKindOf(path, mode);
        if (kind == EntryKind::directory) {
            folders.found(path, mode); // an earlier undo of the run, killed later, made it
            continue;
        }
        if (kind != EntryKind::none) {
            continue;
        }
        if (auto ec = folders.ensure(path)) {
            addLine(lines, {LogKind::folderNotRemade, folders.failedAt(), {}, fileops::describe(ec)}, {});
        }
    }
}

} // namespace quillmere::detail
