#pragma once
// Killing quillmere-cli at a chosen system call through strace, and looking at what it left:
// the tree, temporary copies, and the records in the undo-log folder.

#include "sandbox.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::test {

using Tree = std::map<std::string, std::string>;

/// The program `name` as found on PATH.
std::optional<std::string> onPath(const std::string& name);

/// strace's path, or why it cannot kill a run here (not installed, or tracing is not allowed).
struct Tracer {
    std::string path;
    std::string whyNot;
};
const Tracer& tracer();

/// Where the run dies: at the `when`-th call of `call`. strace counts each kind of call on its
/// own; with `on` set, only calls on that file count ("dest/…" lies below the destination, any
/// other path below the sandbox).
struct KillAt {
    std::string call;
    int when;
    std::string on = {};
};

/// Runs `quillmere-cli command args…` under strace, which kills it as `kill` says.
ChildOutput runKilled(const Sandbox& box, const KillAt& kill, const std::string& command,
                      const std::vector<std::string>& args, const fs::path& destRoot = {});

/// Runs `quillmere-cli flatten args…` under strace, which kills it as `kill` says.
ChildOutput flattenKilled(const Sandbox& box, const KillAt& kill, const std::vector<std::string>& args,
                          const fs::path& destRoot = {});

/// A folder of its own on /dev/shm, removed with all it holds.
class ShmFolder {
public:
    ShmFolder();
    ~ShmFolder();
    ShmFolder(const ShmFolder&) = delete;
    ShmFolder& operator=(const ShmFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

/// What differs between two snapshots, one line per path; empty when they are the same.
std::string treeDifference(const Tree& expected, const Tree& actual);

/// The files (not folders) below `folder`, none when it is missing.
std::vector<std::string> filesBelow(const fs::path& folder);

/// The temporary copies (".quillmere-*.part") anywhere below `folder`.
std::vector<std::string> leftoverCopies(const fs::path& folder);

/// The undo logs and journals in the undo-log folder.
std::vector<std::string> records(const Sandbox& box);

} // namespace quillmere::test
