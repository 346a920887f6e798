// Cursor loading from the game folder and the per-frame choice between requested kinds.
#include "game/shell/cursor.h"

#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "platform/sdl/cursor.h"
#include "platform/sdl/system.h"

namespace {
// Indexed by VDACursorKind and also used to build the file names, so renaming an entry changes
// which file is loaded.
const char* const kKindNames[VDACursor::kKindCount] = {"Default", "Pan", "Build", "Destroy", "Invalid"};
std::unique_ptr<VDACursor> g_cursor;
}  // namespace

VDACursor& VDACursor::Instance() {
  if (!g_cursor) g_cursor = std::make_unique<VDACursor>(true);
  return *g_cursor;
}

void VDACursor::Destroy() {
  // The system arrow comes back before our cursors are freed, so SDL never holds a freed one.
  if (g_cursor) platform::ShowSystemCursor();
  g_cursor.reset();
}

const char* VDACursor::KindName(int kind) { return kKindNames[(kind >= 1 && kind < kKindCount) ? kind : 0]; }

VDACursor::VDACursor(bool loadFiles) {
  // A file that fails leaves its slot null and the loop goes on, so one bad cursor does not cost
  // the others.
  for (int kind = 0; loadFiles && kind < kKindCount; ++kind) {
    // The cursors are loose files of the game folder, never archive entries.
    const std::string path = std::string("cursors/cursor_") + kKindNames[kind] + ".ani";
    util::FileData file;
    if (!vfs::FileSystem::Instance().LoadDiskFile(path, file)) {
      LOG_WARNING("Cursor file " << path << " could not be read; the system arrow stands in");
      continue;
    }
    auto cursor = std::make_unique<platform::Cursor>();
    std::string why;
    if (!cursor->CreateFromFile(file.buffer, static_cast<size_t>(file.size), &why)) {
      LOG_WARNING("Cursor file " << path << " not loaded (" << why << "); the system arrow stands in");
      continue;
    }
    cursors_[kind] = std::move(cursor);
  }
  // With no requests yet, this first pass puts the Default kind on screen.
  Update();
}

VDACursor::~VDACursor() = default;

bool VDACursor::IsLoaded(int kind) const { return kind >= 0 && kind < kKindCount && cursors_[kind] != nullptr; }

bool VDACursor::Request(const int& kind, bool forced) {
  if (kind < 0 || kind >= kKindCount) {
    // Logged once per manager, as a caller repeating a bad kind each frame would flood the log.
    if (!badKindLogged_) LOG_WARNING("Cursor kind " << kind << " requested; only 0 to 4 exist");
    badKindLogged_ = true;
    return false;
  }
  requests_[kind].requested = true;
  requests_[kind].forced = forced;
  return true;
}

// Walks from the highest kind down: the first forced request ends the search, while the first
// unforced one is kept as a fallback. With Destroy unforced and Build forced, Build wins although
// its number is lower.
void VDACursor::Update() {
  int chosen = -1;
  for (int kind = kKindCount - 1; kind >= 0; --kind) {
    if (!requests_[kind].requested) continue;
    if (requests_[kind].forced) {
      chosen = kind;
      break;
    }
    if (chosen < 0) chosen = kind;
  }
  // The first pass counts as a change even if the kind stays the same, since nothing has been
  // applied yet.
  const bool changed = !shown_ || (chosen >= 0 && chosen != current_);
  if (chosen >= 0) current_ = chosen;
  Show(changed);
  // Requests last one frame, but current_ stays, so a frame without requests keeps the cursor.
  for (Ask& ask : requests_) ask = Ask();
}

// A kind without a loaded cursor sets the system arrow on a change and then needs no work; a
// loaded one is applied on a change and otherwise animated by the clock.
void VDACursor::Show(bool changed) {
  shown_ = true;
  platform::Cursor* cursor = cursors_[current_].get();
  const unsigned int now = platform::Ticks();
  if (!cursor) {
    if (changed) platform::ShowSystemCursor();
  } else if (changed) {
    cursor->Apply(now);
  } else {
    cursor->Animate(now);
  }
}
