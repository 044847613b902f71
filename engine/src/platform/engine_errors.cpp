/*
 * Gives the engine's own refusal codes a category and a sentence each, so that a std::error_code
 * made from EngineErrc can be printed like a system error.
 */
#include "platform/engine_errors.h"

#include <string>

namespace quillmere {
namespace {

class EngineCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "quillmere"; }
    std::string message(int code) const override
    {
        switch (static_cast<EngineErrc>(code)) {
        case EngineErrc::sameFile:
            return "the target is another name of the same file";
        case EngineErrc::linkInTheWay:
            return "a link is in the way, and links are never followed";
        case EngineErrc::noTrash:
            return "no trash can be used on this volume";
        case EngineErrc::replacedNotTrashed:
            return "the file it would replace cannot be moved to the trash";
        case EngineErrc::changedWhileMoved:
            return "the file changed while it was being moved";
        case EngineErrc::changedWhileCopied:
            return "the file changed while it was being copied";
        case EngineErrc::notInTrash:
            return "the replaced file is no longer in the trash";
        }
        // Reached for a number that matches no enumerator, such as 0, as the switch has no
        // default.
        return "unknown error";
    }
};

} // namespace

const std::error_category& engineCategory()
{
    // Error categories are compared by address, so every code must share this one object. It is
    // built on first use.
    static const EngineCategory category;
    return category;
}

} // namespace quillmere
