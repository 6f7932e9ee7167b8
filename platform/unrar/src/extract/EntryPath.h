// The rules that keep extraction inside the destination: how an entry's name becomes a path
// below it, and which link targets stay inside it. Both '\' and '/' separate folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unrar {

// Longer or deeper names are refused: the system's path limit, and a depth no real tree needs
// (a tree far deeper takes minutes to create and to remove).
inline constexpr std::size_t kMaxEntryPathLength = 4096;
inline constexpr std::size_t kMaxEntryDepth = 1024;

// The folders and final name of `name` below the destination, with "." dropped and ".."
// taken back lexically; nothing when the name is absolute, empty, climbs out, or is longer
// than kMaxEntryPathLength bytes or deeper than kMaxEntryDepth levels once resolved.
std::optional<std::vector<std::string>> EntryPathComponents(std::string_view name);

// Whether a symbolic link in the folder `linkDepth` levels below the destination, pointing at
// `target`, resolves inside the destination. Only leading ".." steps are accepted: after a
// named step, ".." would depend on whether that step is itself a link.
bool LinkTargetStaysInside(std::string_view target, std::size_t linkDepth);

}  // namespace unrar
