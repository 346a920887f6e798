// Entry point of Velandra: opens the log, mounts the content archive.
#include "engine/core/archive.h"
#include "engine/core/file_system.h"
#include "engine/core/log.h"

int main() {
  util::Log& log = util::Log::Instance();
  log.Open("velandra.log");
  log.enabled = true;
  log.flushEveryLine = true;
  LOG_INIT("Logfile created");

  // The game runs from loose files on disk when the archive is missing.
  if (vfs::Archive* archive = vfs::FileSystem::Instance().MountArchive("velandra.arc")) {
    LOG_INIT("Mounted velandra.arc with " << archive->Entries().Count() << " files");
  } else {
    LOG_WARNING("velandra.arc not mounted, reading content from disk only");
  }
  LOG_INIT("Shutting down");
  return 0;
}
