#include "archive/VolumeNames.h"

#include <strings.h>

#include <cctype>

namespace unrar {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Start of the extension (the last dot after the last separator), or npos.
std::size_t ExtensionStart(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

// A self-extracting first volume is named like the archive but with .exe or .sfx.
std::string WithRarExtension(const std::string& name) {
  const std::size_t dot = ExtensionStart(name);
  if (dot == std::string::npos) return name + ".rar";
  const std::string ext = name.substr(dot);
  if (strcasecmp(ext.c_str(), ".exe") == 0 || strcasecmp(ext.c_str(), ".sfx") == 0) {
    return name.substr(0, dot) + ".rar";
  }
  return name;
}

// Adds one to the run of digits ending at `last`, keeping its width; a carry out of the
// leftmost digit inserts a 1 (part9 -> part10).
void IncrementDigits(std::string& name, std::size_t last) {
  std::size_t i = last + 1;
  while (i-- > 0 && IsDigit(name[i])) {
    if (name[i] != '9') {
      ++name[i];
      return;
    }
    name[i] = '0';
    if (i == 0 || !IsDigit(name[i - 1])) {
      name.insert(i, 1, '1');
      return;
    }
  }
}

std::string NextNewName(std::string name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t floor = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t ext = ExtensionStart(name);
  // The volume number is the last run of digits before the extension.
  std::size_t end = ext == std::string::npos ? name.size() : ext;
  while (end > floor && !IsDigit(name[end - 1])) --end;
  if (end == floor) {
    // No number at all: treat the name as volume 1 and continue with 2.
    const std::size_t at = ext == std::string::npos ? name.size() : ext;
    return name.insert(at, ".part2");
  }
  IncrementDigits(name, end - 1);
  return name;
}

std::string NextOldName(std::string name) {
  const std::size_t dot = ExtensionStart(name);
  if (dot == std::string::npos || name.size() - dot < 2) return name + ".r00";
  const std::size_t letter = dot + 1;
  bool digits = name.size() > letter + 1;
  for (std::size_t i = letter + 1; i < name.size(); ++i) digits = digits && IsDigit(name[i]);
  if (!digits) return name.substr(0, letter + 1) + "00";  // .rar -> .r00, .RAR -> .R00
  for (std::size_t i = name.size(); i-- > letter + 1;) {
    if (name[i] != '9') {
      ++name[i];
      return name;
    }
    name[i] = '0';
  }
  ++name[letter];  // .r99 -> .s00
  return name;
}

}  // namespace

std::string NextVolumeName(const std::string& current, VolumeNaming naming) {
  const std::string name = WithRarExtension(current);
  return naming == VolumeNaming::New ? NextNewName(name) : NextOldName(name);
}

}  // namespace unrar
