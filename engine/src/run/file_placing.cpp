#include "run/file_placing.h"

#include "platform/engine_errors.h"
#include "platform/file_ops.h"
#include "platform/trash.h"

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

// Copies through a temporary file whose name the record learns first, unless it holds it already.
std::error_code recordedCopy(const fs::path& from, const fs::path& to, bool durable, const std::atomic<bool>* stop,
                             const PlacingRecord& record, const fs::path& recordedTemporary)
{
    if (!recordedTemporary.empty()) {
        return fileops::copyFile(from, to, /*replace=*/false, durable, stop, recordedTemporary, record.copyGoesOn);
    }
    const fs::path temporary = fileops::temporarySiblingOf(to);
    if (record.copyStarts) {
        if (auto ec = record.copyStarts(temporary)) {
            return ec;
        }
    }
    return fileops::copyFile(from, to, /*replace=*/false, durable, stop, temporary, record.copyGoesOn);
}

// Moves a file: a rename, never replacing anything; across file systems a complete copy first,
// then the original is deleted. Any other failure changes nothing, and neither does a copy whose
// original cannot be deleted: the copy is removed again.
std::error_code moveFile(const fs::path& from, const fs::path& to, const std::atomic<bool>* stop,
                         const PlacingRecord& record)
{
    const std::error_code renamed = fileops::renameNoReplace(from, to);
    if (renamed != std::errc::cross_device_link) {
        return renamed;
    }
    // The original goes only if it is still the file that was copied, as it was.
    const auto before = fileops::versionOf(from);
    if (auto copied = recordedCopy(from, to, /*durable=*/true, stop, record, {})) {
        return copied == EngineErrc::changedWhileCopied ? make_error_code(EngineErrc::changedWhileMoved) : copied;
    }
    if (!before || fileops::versionOf(from) != before) {
        fileops::removeFile(to);
        return make_error_code(EngineErrc::changedWhileMoved);
    }
    if (auto removed = fileops::removeFile(from)) {
        fileops::removeFile(to);
        return removed;
    }
    return {};
}

} // namespace

std::error_code placeFile(const fs::path& file, const fs::path& finalPath, bool moving, ReplacedFile* replaced,
                          const std::atomic<bool>* stop, const PlacingRecord& record, const fs::path& recordedTemporary)
{
    if (replaced) {
        const auto source = fileops::identityOf(file);
        replaced->identity = fileops::identityOf(finalPath);
        if (source && source == replaced->identity) {
            return make_error_code(EngineErrc::sameFile);
        }
        if (record.replacing) {
            if (auto ec = record.replacing(replaced->identity)) {
                return ec;
            }
        }
        if (fileops::moveToTrash(finalPath, replaced->trashed)) {
            return make_error_code(EngineErrc::replacedNotTrashed);
        }
        if (record.replacedTrashed) {
            if (auto ec = record.replacedTrashed(replaced->trashed, replaced->identity)) {
                fileops::restoreFromTrash(replaced->trashed, finalPath);
                replaced->trashed.clear();
                return ec;
            }
        }
    }
    const std::error_code ec = moving
                                   ? moveFile(file, finalPath, stop, record)
                                   : recordedCopy(file, finalPath, /*durable=*/false, stop, record, recordedTemporary);
    if (ec && replaced && !replaced->trashed.empty()) {
        fileops::restoreFromTrash(replaced->trashed, finalPath);
        replaced->trashed.clear();
    }
    return ec;
}

} // namespace quillmere::detail
