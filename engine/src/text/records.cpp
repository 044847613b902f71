/*
 * Gives the record enums their fixed texts: bare names such as "copy", and qualified ones such as
 * "FlattenMode.copy".
 */
#include "quillmere/records.h"

namespace quillmere {

std::string_view modeName(FlattenMode mode)
{
    // Any value other than move reads as "copy".
    return mode == FlattenMode::move ? "move" : "copy";
}

std::string toString(FlattenMode mode)
{
    return "FlattenMode." + std::string(modeName(mode));
}

std::string toString(ConflictStrategy strategy)
{
    // Without a default label, a compiler can warn here when an enumerator is added but not
    // handled.
    switch (strategy) {
    case ConflictStrategy::autoRename:
        return "ConflictStrategy.autoRename";
    case ConflictStrategy::skip:
        return "ConflictStrategy.skip";
    case ConflictStrategy::overwrite:
        return "ConflictStrategy.overwrite";
    }
    return "ConflictStrategy.?";
}

std::string_view logTypeName(LogType type)
{
    switch (type) {
    case LogType::info:
        return "info";
    case LogType::success:
        return "success";
    case LogType::error:
        return "error";
    case LogType::warning:
        return "warning";
    }
    // A value outside the enumerators is reported as "info".
    return "info";
}

std::string toString(LogType type)
{
    return "LogType." + std::string(logTypeName(type));
}

} // namespace quillmere
