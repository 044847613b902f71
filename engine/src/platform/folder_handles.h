#pragma once
// Paths longer than one system call accepts (PATH_MAX) are reached in steps: the folder holding
// such a path is opened a few components at a time, and the call is made relative to that handle.
// POSIX only.

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>

namespace quillmere::fileops::detail {

/// An open file descriptor, closed on destruction.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd();
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    /// Gives up ownership of the descriptor.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    /// Closes the descriptor now; the error of close(2), if any.
    std::error_code close();

private:
    int m_fd;
};

/// Opens the folder that holds `path` (the path without its last component) as a handle that the
/// *at() calls take, however long the path is.
std::error_code openParentFolder(const std::filesystem::path& path, Fd& folder);

/// Runs `call(folderHandle, name)` with AT_FDCWD and the whole path; if the system refuses the
/// path as too long, runs it again with a handle of the path's folder and its last component.
/// Returns what the call returned, with errno as the call left it.
template <class Call>
auto atPath(const std::filesystem::path& path, Call&& call) -> decltype(call(AT_FDCWD, ""))
{
    auto result = call(AT_FDCWD, path.c_str());
    if (result >= 0 || errno != ENAMETOOLONG) {
        return result;
    }
    Fd folder;
    if (auto ec = openParentFolder(path, folder)) {
        errno = ec.value();
        return result;
    }
    const std::string name = path.filename().native();
    return call(folder.get(), name.c_str());
}

} // namespace quillmere::fileops::detail
