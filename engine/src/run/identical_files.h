#pragma once
// Finding a file's identical twin among the files that hold its target name: the file at the
// target and, where clashes get numbered names, the files at "name (1)", "name (2)", ... as well.
// Only files of the file's own size are read, and each at most once per file asked about.

#include "platform/file_ops.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillmere::detail {

class IdenticalFiles {
public:
    /// What stands at a path as the run sees it: the file on disk whose bytes are there, or an
    /// empty path when no plain file is (a dry run answers for the folders as it would leave them).
    using ContentOf = std::function<std::filesystem::path(const std::filesystem::path&)>;
    /// True when something of any kind stands at a path, as the run sees it.
    using IsTaken = std::function<bool(const std::filesystem::path&)>;

    IdenticalFiles(ContentOf contentOf, IsTaken isTaken)
        : m_contentOf(std::move(contentOf))
        , m_isTaken(std::move(isTaken))
    {
    }

    /// The path below `target`'s name that holds the same bytes as `file`: `target` itself or,
    /// with `numbered`, one of its numbered names; nothing when none does.
    std::optional<std::filesystem::path> find(const std::filesystem::path& file, const std::filesystem::path& target,
                                              bool numbered);

    /// The run put a file at `placed` under `target`'s name.
    void placed(const std::filesystem::path& target, const std::filesystem::path& placed);

private:
    struct Holder {
        std::filesystem::path at;
        std::filesystem::path content;
        std::int64_t size;
    };
    struct Name {
        std::vector<Holder> holders;
        bool numbered = false; ///< the numbered names were looked at too
    };

    void lookAt(std::vector<Holder>& holders, const std::filesystem::path& at);
    void lookAtNumbered(Name& name, const std::filesystem::path& target);

    ContentOf m_contentOf;
    IsTaken m_isTaken;
    std::unordered_map<std::filesystem::path::string_type, Name> m_names;
};

} // namespace quillmere::detail
