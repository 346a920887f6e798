// The game's five mouse cursors and the per-frame choice of which one the window shows.
#pragma once

#include <memory>

namespace platform {
class Cursor;
}

enum VDACursorKind : int { kCursorDefault = 0, kCursorPan, kCursorBuild, kCursorDestroy, kCursorInvalid };

class VDACursor {
 public:
  static constexpr int kKindCount = 5;

  // The one manager, made on first use: loads the five files and shows Default.
  static VDACursor& Instance();
  // Frees the cursors; called before SDL goes. The next Instance makes a new one.
  static void Destroy();

  // loadFiles false leaves every kind on the system arrow (tests of the choice).
  explicit VDACursor(bool loadFiles = true);
  virtual ~VDACursor();
  VDACursor(const VDACursor&) = delete;
  VDACursor& operator=(const VDACursor&) = delete;

  // Asks for a kind this frame; a later request of the same kind sets its
  // forced flag again. False, with a log line, for a kind outside 0..4.
  bool Request(const int& kind, bool forced);
  // Weighs this frame's requests (a forced one beats every unforced one, the
  // highest kind wins among equals, no request keeps the kind), shows the
  // winner and forgets the requests.
  void Update();
  // The per-frame entry; the frame time is not needed.
  void Update(float /*dt*/) { Update(); }

  int CurrentKind() const { return current_; }
  // Whether the kind's file gave a cursor; without one the system arrow shows.
  bool IsLoaded(int kind) const;

  // "Default", "Pan", "Build", "Destroy", "Invalid"; anything outside 1..4 is "Default".
  static const char* KindName(int kind);

 private:
  void Show(bool changed);

  struct Ask {
    bool requested = false;
    bool forced = false;
  };
  Ask requests_[kKindCount];
  int current_ = kCursorDefault;
  bool shown_ = false;
  bool badKindLogged_ = false;
  std::unique_ptr<platform::Cursor> cursors_[kKindCount];
};
