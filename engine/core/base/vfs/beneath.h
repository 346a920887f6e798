// Opening a name below a folder in one go, never leaving the folder through a link.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vfs {

// Opens `name` ('/' between components) below the folder open at `folderFd`, one component at a
// time from that descriptor, so that what is checked is what is opened: no link swapped in
// meanwhile is followed out. A link on the way is read and its target walked in its place while
// it stays below the folder; an absolute target counts only where it names a place below
// `folderPath` (the folder's own absolute path, empty for none). A ".." that would climb above
// the folder, or a link that leads out, fails with EXDEV; more than 40 links with ELOOP. `flags`
// are open(2)'s for the last component (O_CREAT makes a new file there with `mode`). The
// descriptor, or -1 with errno set.
int OpenBeneath(int folderFd, const std::string& folderPath, std::string_view name, int flags, mode_t mode = 0666);

// The same below the working folder (the game folder of the running game).
int OpenBeneathWorkingFolder(std::string_view name, int flags, mode_t mode = 0666);

}  // namespace vfs
