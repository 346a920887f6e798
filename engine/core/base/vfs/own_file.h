// Files of the player's own folder (the profile store, a developer's switches): read whole only
// when they are plain files, and set aside under a ".bad" name, never overwritten, when not.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vfs {

enum class ReadOutcome {
  Ok,
  Missing,   // nothing at the path (a dangling link, a file in place of one of its folders, a path too long)
  NotAFile,  // a folder, a pipe, a device or a socket: reading it could block or never end
  TooLarge,  // above the caller's limit, measured before and while reading
  Failed,    // any other error
};

// Reads the file at `path` whole into `out`. Nothing but a plain file is read: the path is
// opened without waiting (a pipe with no writer would hold the caller forever) and its kind is
// checked on the open descriptor. `why` tells what went wrong, in words for the log.
ReadOutcome ReadOwnFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);

// Opens `path` to be written afresh (emptied) and gives its descriptor. Only a plain file of the
// path's own is written: a link (to a file, to anything else, or dangling), a file that another
// name shares, a pipe, folder, device or socket there is never opened through, waited on or
// emptied, but set aside (SetFileAside; `keptAs` gets the name) and a new file made in its place.
// -1 with `why` when no file can be had; `why` also tells what was set aside. Writes go to the
// file's end; with keepContent a plain file found there is written on after what it holds.
int OpenOwnFileForWriting(const std::string& path, std::string& why, std::string& keptAs, bool keepContent = false);

// Renames `path` to the first free one of path + ".bad", ".2.bad", ... ".9999.bad" and gives
// that name; empty (with `why`) when it cannot be moved.
std::string SetFileAside(const std::string& path, std::string& why);

// Files set aside during this run, so that the player can be told once.
void NoteSetAside(const std::string& keptAs);
std::vector<std::string> TakeNotedSetAside();

}  // namespace vfs
