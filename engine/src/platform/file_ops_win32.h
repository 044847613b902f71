#pragma once
// What the Windows files of the seam share: the extended form of paths and the mapping of Win32
// errors onto the portable codes the engine compares against.

#include <filesystem>
#include <string>
#include <system_error>

namespace quillmere::fileops::win32 {

/// The error a Win32 code stands for: the portable code the engine tells apart, or the Win32 code
/// itself in the system category.
std::error_code errorFrom(unsigned long code);

/// The extended form (\\?\C:\…, \\?\UNC\…) of a path. A path that is already absolute and plain
/// keeps its names exactly (so an entry whose name ends in a dot or a space, as a walk may meet,
/// is still reached); any other is made absolute by the system first. An empty path is refused
/// with invalid_argument: it must never come to mean the current folder or the root of a drive.
std::wstring extendedPath(const std::filesystem::path& path, std::error_code& ec);

} // namespace quillmere::fileops::win32
