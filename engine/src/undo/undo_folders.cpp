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
        const fs::path key = canonicalPath(folder.path);
        // The record's own text when it is the canonical one already, as a run writes it.
        const View text = key.native() == folder.path ? View(folder.path) : m_texts[m_texts.add(key.native())];
        m_recorded.emplace(text, &folder);
    }
}

bool FolderMaker::mayMake(const fs::path& folder) const
{
    return folder.is_absolute() && mayMakeNormalised(normalisedPath(folder));
}

bool FolderMaker::mayMakeNormalised(const fs::path& target) const
{
    return !m_root.empty() && target.is_absolute() && normalisedAtOrWithin(target, m_root);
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
    if (!mayMakeNormalised(target)) {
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
        const View text = m_texts[m_texts.add(step->native())];
        m_ready.insert(text);
        if (made) {
            m_made.push_back(text);
        }
    }
    return {};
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
    std::vector<const FolderRecord*> timed;
    for (const View made : m_made) {
        const FolderRecord* folder = recorded(fs::path(made));
        if (folder && folder->mtime != 0) {
            timed.push_back(folder);
        }
    }
    std::sort(timed.begin(), timed.end(), [](const FolderRecord* a, const FolderRecord* b) {
        return std::distance(a->path.begin(), a->path.end()) > std::distance(b->path.begin(), b->path.end());
    });
    for (const FolderRecord* folder : timed) {
        fileops::setModificationTime(normalisedPath(folder->path), folder->mtime);
    }
}

std::error_code FolderMaker::ensureOne(const fs::path& folder, bool& made)
{
    const EntryKind kind = fileops::linkKindOf(folder);
    if (kind == EntryKind::directory) {
        // An undo killed between making a folder and giving it its mode left it owner-only.
        const FolderRecord* known = m_resuming ? recorded(folder) : nullptr;
        if (known && known->removed) { // met once: ensure() knows the folders it has seen
            if (fileops::permissionsOf(folder) != known->mode) {
                fileops::setFolderPermissions(folder, known->mode);
            }
            made = true;
        }
        return {};
    }
    // The root itself may be reached through a link, as the run reached it.
    if (kind == EntryKind::symlink && folder == m_root && fileops::kindOf(folder) == EntryKind::directory) {
        return {};
    }
    if (kind != EntryKind::none) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    const FolderRecord* known = recorded(folder);
    const std::uint32_t mode = known ? known->mode : inheritedMode(folder.parent_path());
    if (auto ec = fileops::createDirectoryWithMode(folder, mode)) {
        return ec;
    }
    made = true;
    return {};
}

const FolderRecord* FolderMaker::recorded(const fs::path& folder) const
{
#ifdef _WIN32
    const fs::path key = canonicalPath(folder);
    const auto found = m_recorded.find(View(key.native()));
#else
    const auto found = m_recorded.find(View(folder.native()));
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
        const fs::path path = normalisedPath(folder.path);
        if (!folders.mayMake(path)) {
            continue;
        }
        const EntryKind kind = fileops::linkKindOf(path);
        if (kind != EntryKind::none && kind != EntryKind::directory) {
            continue;
        }
        if (auto ec = folders.ensure(path)) {
            addLine(lines, {LogKind::folderNotRemade, folders.failedAt(), {}, fileops::describe(ec)}, {});
        }
    }
}

} // namespace quillmere::detail
