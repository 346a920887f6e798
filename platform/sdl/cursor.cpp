// SDL colour cursors from cursor frames, and their animation clock.
#include "platform/sdl/cursor.h"

#include <SDL.h>

#include "platform/sdl/system.h"

namespace platform {

// Builds SDL cursors from decoded frames and picks the one to show from the time elapsed. The
// timeline stores the running end time of each step, so a lookup wraps the elapsed time and takes
// the first step ending after it. Create replaces whatever the cursor held, Apply shows the first
// step and starts the clock, and Animate then follows it, so both need times from the same
// millisecond clock.
bool CursorTimeline::Set(const std::vector<int>& sequence, const std::vector<int>& jiffies, int frameCount) {
  Clear();
  if (sequence.empty() || sequence.size() != jiffies.size()) return false;
  unsigned int total = 0;
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] < 0 || sequence[i] >= frameCount) {
      Clear();
      return false;
    }
    sequence_.push_back(sequence[i]);
    // Jiffies are sixtieths of a second, rounded down per step: 10 and 5 give 166 and 83 ms, so
    // the ends are 166 and 249. A step of zero or less ends where the previous one did and is
    // passed over.
    total += static_cast<unsigned int>(jiffies[i] > 0 ? jiffies[i] : 0) * 1000u / 60u;
    stepEndMs_.push_back(total);
  }
  return true;
}

void CursorTimeline::Clear() {
  sequence_.clear();
  stepEndMs_.clear();
}

int CursorTimeline::StepAt(unsigned int elapsedMs) const {
  if (!Animated()) return 0;
  // The sequence loops: with ends 166 and 249, 400 ms wraps to 151 and falls in step 0.
  const unsigned int t = elapsedMs % stepEndMs_.back();
  for (size_t i = 0; i < stepEndMs_.size(); ++i)
    if (t < stepEndMs_[i]) return static_cast<int>(i);
  return static_cast<int>(stepEndMs_.size()) - 1;
}

Cursor::~Cursor() { Free(); }

void Cursor::Free() {
  if (shownFrame_ >= 0 && SDL_WasInit(SDL_INIT_VIDEO)) {
    // Never leave SDL showing a cursor that is about to be freed.
    SDL_Cursor* current = SDL_GetCursor();
    for (void* c : cursors_)
      if (c == current) SDL_SetCursor(SDL_GetDefaultCursor());
  }
  for (void* c : cursors_)
    if (c) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
  cursors_.clear();
  frameCount_ = 0;
  timeline_.Clear();
  shownFrame_ = -1;
}

bool Cursor::Create(const CursorAnimation& animation, std::string* error) {
  // The old cursor goes first, so a failed Create leaves this one empty.
  Free();
  if (animation.frames.empty() ||
      !timeline_.Set(animation.sequence, animation.jiffies, static_cast<int>(animation.frames.size()))) {
    if (error) *error = "cursor has no frames or a sequence naming a missing frame";
    return false;
  }
  for (const CursorFrame& f : animation.frames) {
    // The surface below reads the pixels in place, so their number must match the size exactly.
    if (f.width <= 0 || f.height <= 0 || f.argb.size() != static_cast<size_t>(f.width) * f.height) {
      if (error) *error = "cursor frame has a bad size";
      Free();
      return false;
    }
  }
  frameCount_ = static_cast<int>(animation.frames.size());
  // Without a display the frame count and timeline are still set, and Apply does nothing because
  // cursors_ is empty.
  if (IsHeadless()) return true;
  for (const CursorFrame& f : animation.frames) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f.argb.data()), f.width, f.height,
                                                              32, f.width * 4, SDL_PIXELFORMAT_ARGB8888);
    // SDL copies the pixels into the cursor, so the surface and the frame data need not outlive
    // this step.
    SDL_Cursor* c = surface ? SDL_CreateColorCursor(surface, f.hotX, f.hotY) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (!c) {
      // The message is read before Free makes further SDL calls.
      if (error) *error = SDL_GetError();
      Free();
      return false;
    }
    cursors_.push_back(c);
  }
  return true;
}

bool Cursor::CreateFromFile(const uint8_t* data, size_t size, std::string* error) {
  CursorAnimation animation;
  std::string why;
  // A file that does not parse leaves the current cursor as it was.
  if (!ParseCursorFile(data, size, animation, why)) {
    if (error) *error = why;
    return false;
  }
  return Create(animation, error);
}

void ShowSystemCursor() {
  if (SDL_Cursor* arrow = SDL_GetDefaultCursor()) SDL_SetCursor(arrow);
}

void Cursor::Apply(unsigned int nowMs) {
  if (cursors_.empty()) return;
  startMs_ = nowMs;
  shownFrame_ = timeline_.FrameAt(0);
  SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[shownFrame_]));
}

void Cursor::Animate(unsigned int nowMs) {
  // Nothing moves until Apply has set a shown frame.
  if (shownFrame_ < 0 || !Animated()) return;
  // Unsigned subtraction stays right when the clock wraps: start 4294967290 and now 10 give 16 ms.
  const int frame = timeline_.FrameAt(nowMs - startMs_);
  if (frame != shownFrame_) {
    shownFrame_ = frame;
    SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[frame]));
  }
}

}  // namespace platform
