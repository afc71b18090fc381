#include "app/drives.h"

#include "core/text_encoding.h"

namespace stadivox {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsInside(std::string_view folder, std::string_view root) {
    if (folder.size() < root.size() ||
        !EqualsIgnoringAsciiCase(folder.substr(0, root.size()), root)) {
        return false;
    }
    return folder.size() == root.size() || (!root.empty() && IsSeparator(root.back())) ||
           IsSeparator(folder[root.size()]);
}

}  // namespace

std::optional<std::size_t> DriveOf(std::string_view folder, const std::vector<std::string>& roots) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (IsInside(folder, roots[i]) && (!best || roots[i].size() > roots[*best].size())) {
            best = i;
        }
    }
    return best;
}

}  // namespace stadivox
