/*
 * Judges names and link targets as text alone, without looking at the disk: both checks refuse a
 * leading separator, then walk the split steps from left to right.
 */
#include "extract/EntryPath.h"

namespace unrar {

namespace {

// Each separator ends a part, so "a//b/" gives "a", "", "b", ""; callers skip the empty ones.
std::vector<std::string> SplitOnSeparators(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before reuse.
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(std::move(current));
  return parts;
}

bool IsAbsolute(std::string_view path) {
  return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

}  // namespace

std::optional<std::vector<std::string>> EntryPathComponents(std::string_view name) {
  if (IsAbsolute(name)) return std::nullopt;
  std::vector<std::string> components;
  for (auto& part : SplitOnSeparators(name)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // "a/../b" becomes "b", but "a/../../b" fails at its second "..".
      if (components.empty()) return std::nullopt;
      components.pop_back();
      continue;
    }
    components.push_back(std::move(part));
  }
  if (components.empty() || components.size() > kMaxEntryDepth) return std::nullopt;
  // At least one component is left here, so the subtraction cannot wrap; "ab/c" counts 1 + 2 + 1 =
  // 4.
  std::size_t length = components.size() - 1;  // the separators
  for (const auto& component : components) length += component.size();
  if (length > kMaxEntryPathLength) return std::nullopt;
  return components;
}

bool LinkTargetStaysInside(std::string_view target, std::size_t linkDepth) {
  if (target.empty() || IsAbsolute(target)) return false;
  std::size_t depth = linkDepth;
  bool named = false;
  for (const auto& part : SplitOnSeparators(target)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With `linkDepth` 1, "../x" passes, while "../../x" fails at depth 0.
      if (named || depth == 0) return false;
      --depth;
      continue;
    }
    named = true;
  }
  return true;
}

}  // namespace unrar
