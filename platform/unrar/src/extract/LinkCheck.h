// Whether a link placed in the destination would reach outside it, judged both by the rule for
// its text (EntryPath's LinkTargetStaysInside) and by what its named steps are on disk now:
// a step that is a symbolic link already there (the user's own, or one an entry made) is
// followed, so a new name cannot borrow an outward link's way out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace unrar {

// True when a symbolic link in the folder `folder` (steps below the destination, all real
// folders) pointing at `target` resolves inside the destination `root` (a descriptor), as far
// as it resolves now; steps that do not exist yet count as inside, as later entries can only
// make folders, files or links that pass this same check there. False for a target that
// leaves, cannot be told (a ".." after a missing step) or needs more than 40 links.
bool LinkStaysInside(int root, const std::vector<std::string>& folder, std::string_view target);

// Whether `name` in `folderFd` (the folder `folder` below `root`), a new hard link, may keep
// that name: a regular file may; a symbolic link may when LinkStaysInside says so from there;
// anything else may not.
bool HardLinkMayStay(int root, const std::vector<std::string>& folder, int folderFd,
                     const std::string& name);

}  // namespace unrar
