#pragma once
// Reasons of the engine's own for refusing a file operation, as std::error_code values so they
// travel the same road as the system's errors and read as a sentence in the output lines.

#include <system_error>

namespace quillmere {

enum class EngineErrc {
    sameFile = 1,       ///< the target is another name (hard link) of the file itself
    linkInTheWay,       ///< a link sits where a folder or file is expected; links are never followed
    noTrash,            ///< no trash folder can be used on the file's volume
    replacedNotTrashed, ///< the file an overwrite would replace cannot be moved to the trash
    changedWhileMoved,  ///< the file was written to while it was copied to another file system
    changedWhileCopied, ///< the file was written to while it was copied
    notInTrash,         ///< the item is gone from the trash, or another item has its name
};

/// The category of EngineErrc values.
const std::error_category& engineCategory();

inline std::error_code make_error_code(EngineErrc code)
{
    return {static_cast<int>(code), engineCategory()};
}

} // namespace quillmere

template <>
struct std::is_error_code_enum<quillmere::EngineErrc> : std::true_type {
};
