/*
 * Looks up one environment variable and copies its value into a path, so the result does not
 * depend on the environment staying unchanged.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace quillmere::detail {

std::optional<std::filesystem::path> environmentPath(const char* name)
{
#ifdef _WIN32
    if (const wchar_t* value = ::_wgetenv(std::filesystem::path(name).c_str())) {
        return std::filesystem::path(value);
    }
#else
    if (const char* value = std::getenv(name)) {
        return std::filesystem::path(value);
    }
#endif
    return std::nullopt;
}

} // namespace quillmere::detail
