/*
 * Reaches a path's parent folder through a chain of directory handles, so no single call needs the
 * whole path. Names are gathered into a step, each step is opened relative to the handle before
 * it, and the last handle goes to the caller.
 */
#include "platform/folder_handles.h"

#include <unistd.h>

namespace quillmere::fileops::detail {
namespace {

// Bytes of path handed to one openat(); well below PATH_MAX.
constexpr std::size_t stepLength = 2048;

} // namespace

Fd::~Fd()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.release();
    }
    return *this;
}

std::error_code Fd::close()
{
    // Ownership ends before the close, so even after an error the destructor cannot close a number
    // reused since.
    const int fd = release();
    if (fd >= 0 && ::close(fd) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

std::error_code openParentFolder(const std::filesystem::path& path, Fd& folder)
{
    const std::filesystem::path parent = path.parent_path();
    Fd current(::open(path.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        return {errno, std::generic_category()};
    }
    std::string step;
    auto descend = [&]() -> std::error_code {
        if (step.empty()) {
            return {};
        }
        Fd next(::openat(current.get(), step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.valid()) {
            return {errno, std::generic_category()};
        }
        current = std::move(next);
        step.clear();
        return {};
    };
    for (const auto& component : parent.relative_path()) {
        const std::string& name = component.native();
        if (name.empty()) {
            continue;
        }
        // With 2000 bytes gathered, a 60-byte name would make 2061 with its slash, so the 2000 are
        // opened first.
        if (!step.empty() && step.size() + 1 + name.size() > stepLength) {
            if (auto ec = descend()) {
                return ec;
            }
        }
        if (!step.empty()) {
            step += '/';
        }
        step += name;
    }
    if (auto ec = descend()) {
        return ec;
    }
    // Assigned only on success; an error leaves the caller's handle as it was.
    folder = std::move(current);
    return {};
}

} // namespace quillmere::fileops::detail
