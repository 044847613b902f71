#include "run/identical_files.h"

#include "run/unique_namer.h"

namespace fs = std::filesystem;

namespace quillmere::detail {

std::optional<fs::path> IdenticalFiles::find(const fs::path& file, const fs::path& target, bool numbered)
{
    auto [found, fresh] = m_names.try_emplace(target.native());
    Name& name = found->second;
    if (fresh) {
        lookAt(name.holders, target);
    }
    if (numbered && !name.numbered) {
        lookAtNumbered(name, target);
    }
    if (name.holders.empty()) {
        return std::nullopt; // a folder or a link holds the name: no bytes to compare
    }
    const auto stamp = fileops::stampOf(file);
    if (!stamp) {
        return std::nullopt;
    }
    // Only a file of the same size can hold the same bytes: the others are never read.
    std::vector<fs::path> sameSize;
    std::vector<const Holder*> holders;
    for (const Holder& holder : name.holders) {
        if (holder.size == stamp->size && holder.content != file) {
            sameSize.push_back(holder.content);
            holders.push_back(&holder);
        }
    }
    if (sameSize.empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    const auto twin = fileops::firstWithSameContents(file, sameSize, ec);
    if (!twin) {
        return std::nullopt; // a file that cannot be read is placed as any other
    }
    return holders[*twin]->at;
}

void IdenticalFiles::placed(const fs::path& target, const fs::path& placed)
{
    const auto found = m_names.find(target.native());
    if (found == m_names.end()) {
        return; // never looked at: a later look sees it where it is
    }
    auto& holders = found->second.holders;
    std::erase_if(holders, [&](const Holder& holder) { return holder.at == placed; });
    lookAt(holders, placed);
}

void IdenticalFiles::lookAt(std::vector<Holder>& holders, const fs::path& at)
{
    fs::path content = m_contentOf(at);
    if (content.empty()) {
        return;
    }
    if (const auto stamp = fileops::stampOf(content)) {
        holders.push_back({at, std::move(content), stamp->size});
    }
}

void IdenticalFiles::lookAtNumbered(Name& name, const fs::path& target)
{
    name.numbered = true;
    const fs::path folder = target.parent_path();
    const auto [base, extension] = splitName(target.filename());
    for (unsigned long long n = 1;; ++n) {
        const fs::path candidate = folder / numberedName(base, extension, n);
        if (candidate.filename().native().size() > maxNameLength || !m_isTaken(candidate)) {
            return;
        }
        lookAt(name.holders, candidate);
    }
}

} // namespace quillmere::detail
