#include "scan/record_folders.h"

#include "quillmere/flatten_service.h"
#include "quillmere/folder_safety.h"

#include "platform/trash.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using NameView = std::basic_string_view<fs::path::value_type>;

// True when `name` begins with `word` (plain lower-case ASCII), whatever the case of its letters.
bool beginsWithWord(NameView name, std::string_view word)
{
    if (name.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = name[i];
        const auto lower = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        if (lower != static_cast<unsigned char>(word[i])) {
            return false;
        }
    }
    return true;
}

// True unless the name alone shows the folder holds no records: a trash is ".Trash…", "Trash" or
// "$Recycle.Bin" in any case, the undo logs go by their own name, and a name with letters beyond
// ASCII takes the full test. Every other folder is told apart without a path object.
bool mayHoldRecords(NameView name, const fs::path& undoLogsName)
{
    const auto beyondAscii = [](fs::path::value_type c) { return static_cast<std::uint32_t>(c) >= 0x80; };
    const auto isWord = [&](std::string_view word) { return name.size() == word.size() && beginsWithWord(name, word); };
    return beginsWithWord(name, ".trash") || isWord("trash") || isWord("$recycle.bin") ||
           name == undoLogsName.native() || std::any_of(name.begin(), name.end(), beyondAscii);
}

} // namespace

RecordFolders::RecordFolders()
{
    const fs::path undoLogs = FlattenService::undoLogDir();
    m_undoLogs = fileops::identityOf(undoLogs);
    m_undoLogsName = undoLogs.filename();
    if (const auto trash = fileops::homeTrashFolder()) {
        m_homeTrash = fileops::identityOf(*trash);
    }
}

bool RecordFolders::holdsRecords(const fileops::WalkEntry& folder) const
{
    if (!mayHoldRecords(NameView(folder.path).substr(folder.nameOffset), m_undoLogsName)) {
        return false;
    }
    const fs::path name(folder.path.substr(folder.nameOffset));
    if (isTrashFolderName(name)) {
        return true;
    }
    const bool maybeUndoLogs = m_undoLogs && name == m_undoLogsName;
    const bool maybeTrash = name == fs::path("Trash");
    if (!maybeUndoLogs && !maybeTrash) {
        return false;
    }
    const auto identity = fileops::identityOf(folder);
    if (identity && ((maybeUndoLogs && identity == m_undoLogs) || (maybeTrash && identity == m_homeTrash))) {
        return true;
    }
    return maybeTrash && isTrashFolder(fs::path(folder.path));
}

} // namespace quillmere::detail
