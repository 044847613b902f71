#include "run/folder_identity.h"

#include "quillmere/paths.h"

#include "platform/file_ops.h"

namespace fs = std::filesystem;

namespace quillmere::detail {

FolderPlace placeOf(const fs::path& folder, const fs::path& root)
{
    if (pathEquals(folder, root)) {
        return FolderPlace::sameFolder;
    }
    if (isWithin(folder, root)) {
        return FolderPlace::insideSource;
    }
    const auto rootIdentity = fileops::identityOf(root);
    if (!rootIdentity) {
        return FolderPlace::elsewhere;
    }
    // The folder, with the links on its way resolved, or one of the folders that hold it may be
    // the source reached another way (a link, a bind mount).
    fs::path real;
    if (fileops::weaklyResolvedPath(folder, real)) {
        real = folder;
    }
    for (fs::path step = real;; step = step.parent_path()) {
        if (fileops::identityOf(step) == rootIdentity) {
            return step == real ? FolderPlace::sameFolder : FolderPlace::insideSource;
        }
        if (!step.has_relative_path()) {
            return FolderPlace::elsewhere;
        }
    }
}

} // namespace quillmere::detail
