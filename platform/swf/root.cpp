// Playing a parsed movie: display lists, timelines, frame actions, sounds and drawing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/swf/movie_data.h"
#include "platform/swf/reader.h"

namespace swf {
namespace {

// Loads a movie through Player and plays it as a tree of clips, each holding a timeline position
// and a display list keyed by depth. Advance turns elapsed time into steps; a step moves clips to
// their next frame, and Goto carries out the control tags, which change the lists, start sounds
// and queue action blocks. The queue is run only after the frame changes are done, and its actions
// may call Goto and queue more. Display walks the same tree without changing it. Callbacks and
// handlers are globals shared by all movies.
FileOpener g_opener;
FsCommandCallback g_fscommand;
LogCallback g_log;
RenderHandler* g_render = nullptr;
SoundHandler* g_sound = nullptr;
uint64_t g_soundGeneration = 1;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Clip;

struct Instance {
  std::shared_ptr<CharacterDef> def;
  Matrix matrix;
  CxForm cxform;
  int ratio = 0;
  std::string name;
  int clipDepth = 0;
  std::shared_ptr<Clip> clip;  // sprites only
};

// The timeline is borrowed from the movie or from the sprite definition that the owning Instance
// holds. A current of -1 means no frame has run yet, so Goto does not take frame 0 for the frame
// already shown. The map keeps depths ascending, which is also the drawing order.
struct Clip {
  const Timeline* timeline = nullptr;
  int current = -1;
  bool playing = true;
  bool loops = true;  // sprites loop; the root holds its last frame
  std::map<int, Instance> list;
};

class RootImpl;

// The weak pointer lets a clip removed before its turn take its queued actions with it. The bytes
// stay inside the movie's control tag and are not copied.
struct PendingActions {
  std::weak_ptr<Clip> clip;
  const std::vector<uint8_t>* bytes;
};

class RootImpl : public Root {
 public:
  explicit RootImpl(std::shared_ptr<MovieData> movie) : movie_(std::move(movie)) {
    root_ = std::make_shared<Clip>();
    root_->timeline = &movie_->timeline;
    root_->loops = false;
    // Frame 0 is set up and its actions run during construction, so an FSCommand there reaches the
    // host before LoadMemory returns.
    Goto(*root_, 0);
    RunActions();
  }

  void NotifyMouseState(int x, int y, int buttons) override {
    mouseX_ = x;
    mouseY_ = y;
    mouseButtons_ = buttons;
  }

  void Advance(float seconds) override {
    if (!(seconds > 0.0f)) return;
    const float frameTime = 1.0f / movie_->frameRate;
    time_ += seconds;
    int steps = 0;
    // At 25 frames a second, 0.1 s gives two steps of 0.04 s and leaves 0.02 s for the next call.
    // Actions run after each step, so a jump or stop takes effect before the following one.
    while (time_ >= frameTime && steps < kMaxFramesPerAdvance) {
      time_ -= frameTime;
      Step(*root_);
      RunActions();
      ++steps;
    }
    // A long stall is not caught up frame by frame.
    if (time_ >= frameTime) time_ = std::fmod(time_, frameTime);
  }

  const MovieDefinition* GetRootMovie() const override { return movie_.get(); }
  int GetCurrentFrame() const override { return root_->current; }
  void GotoFrame(int frame) override {
    Goto(*root_, frame);
    RunActions();
  }
  bool GotoLabel(const std::string& label) override {
    auto it = movie_->timeline.labels.find(Lower(label));
    if (it == movie_->timeline.labels.end()) return false;
    GotoFrame(it->second);
    return true;
  }
  bool IsPlaying() const override { return root_->playing; }
  void SetDisplayViewport(int x, int y, int width, int height) override {
    vx_ = x;
    vy_ = y;
    vw_ = width;
    vh_ = height;
  }
  void SetBackgroundAlpha(float alpha) override { backgroundAlpha_ = alpha; }

  void Display() override {
    RenderHandler* h = g_render;
    if (!h || vw_ <= 0 || vh_ <= 0) return;
    Rgba bg = movie_->background;
    bg.a = static_cast<uint8_t>(std::clamp(backgroundAlpha_, 0.0f, 1.0f) * 255.0f);
    const Rect& b = movie_->frameBounds;
    h->BeginDisplay(bg, vx_, vy_, vw_, vh_, b.xMin, b.xMax, b.yMin, b.yMax);
    DrawList(*h, *root_, Matrix{}, CxForm{});
    h->EndDisplay();
  }

  int DisplayListSize() const override { return static_cast<int>(root_->list.size()); }

 private:
  void Step(Clip& clip) {
    // Children step before this clip changes frame, so a sprite placed by the Goto below is not
    // stepped until the next time. They also step when this clip is stopped.
    for (auto& [depth, inst] : clip.list)
      if (inst.clip) Step(*inst.clip);
    if (!clip.playing) return;
    const int count = clip.timeline->FrameCount();
    int next = clip.current + 1;
    if (next >= count) {
      if (!clip.loops) return;
      // A one-frame sprite wraps from 0 to 0, which Goto ignores, so its actions do not run again.
      next = 0;
    }
    Goto(clip, next);
  }

  // Going back rebuilds the display list from the first frame; every frame passed over
  // changes only the display list, the target frame also queues its actions and sounds.
  void Goto(Clip& clip, int frame) {
    const int count = clip.timeline->FrameCount();
    // Clamping needs at least one frame in the timeline. A jump past either end lands on the first
    // or last frame, and does nothing if the clip is already there.
    frame = std::clamp(frame, 0, count - 1);
    if (frame == clip.current) return;
    int from = clip.current + 1;
    if (frame < clip.current) {
      RemoveAll(clip);
      from = 0;
    }
    // From frame 2 to 5 this passes over 3 and 4, then 5 runs in full; from 5 back to 2 the list
    // is emptied and 0 and 1 are passed over first.
    for (int f = from; f < frame; ++f) Execute(clip, f, true);
    clip.current = frame;
    Execute(clip, frame, false);
  }

  void RemoveAll(Clip& clip) {
    for (auto& [depth, inst] : clip.list) Release(inst);
    clip.list.clear();
  }
  // Takes the instance and everything nested in it off the count, but leaves erasing the entry to
  // the caller. An erase without it would use up part of kMaxInstances for good.
  void Release(Instance& inst) {
    --instances_;
    if (inst.clip) RemoveAll(*inst.clip);
  }

  void Execute(Clip& clip, int frame, bool stateOnly) {
    // Holding a reference keeps the clip alive even if the tags replace its parent's entry.
    for (const ControlTag& t : clip.timeline->frames[frame]) {
      switch (t.kind) {
        case ControlTag::Kind::Place: Place(clip, t); break;
        case ControlTag::Kind::Remove: {
          auto it = clip.list.find(t.depth);
          if (it != clip.list.end()) {
            Release(it->second);
            clip.list.erase(it);
          }
          break;
        }
        case ControlTag::Kind::Action:
          if (!stateOnly) queue_.push_back(PendingActions{Self(clip), &t.actions});
          break;
        case ControlTag::Kind::StartSound:
        case ControlTag::Kind::StopSound:
          if (!stateOnly) Sound(t);
          break;
        case ControlTag::Kind::Background: break;
      }
    }
  }

  // Execute has only a reference, so the owning pointer is searched for from the root down. A clip
  // must therefore be in its parent's list before its frames run; one not found gives an empty
  // pointer, and its actions are dropped.
  std::weak_ptr<Clip> Self(Clip& clip) {
    if (&clip == root_.get()) return root_;
    return FindClip(*root_, &clip);
  }
  std::shared_ptr<Clip> FindClip(Clip& in, Clip* wanted) {
    for (auto& [depth, inst] : in.list) {
      if (!inst.clip) continue;
      if (inst.clip.get() == wanted) return inst.clip;
      if (auto found = FindClip(*inst.clip, wanted)) return found;
    }
    return nullptr;
  }

  void Sound(const ControlTag& t) {
    // An id means something only to the handler that issued it. The generation catches a handler
    // set again at the same address.
    if (!t.sound || t.sound->id < 0 || t.sound->handler != g_sound || t.sound->handlerGeneration != g_soundGeneration)
      return;
    if (t.kind == ControlTag::Kind::StopSound)
      g_sound->StopSound(t.sound->id);
    else
      g_sound->PlaySound(t.sound->id, t.loops);
  }

  // A tag with move alone changes the instance at its depth, a character alone puts a fresh one
  // there, and both together swap the character while keeping its placement. With neither, nothing
  // happens.
  void Place(Clip& clip, const ControlTag& t) {
    auto it = clip.list.find(t.depth);
    if (t.move && !t.character) {  // change what is there
      if (it == clip.list.end()) return;
      Apply(it->second, t);
      return;
    }
    if (!t.character || t.character->kind == CharacterDef::Kind::Sound) return;
    Instance inst;
    if (it != clip.list.end()) {
      if (t.move) {  // replace the character, keep the rest
        inst.matrix = it->second.matrix;
        inst.cxform = it->second.cxform;
        inst.name = it->second.name;
        inst.clipDepth = it->second.clipDepth;
      }
      // Releasing before the limit check frees this slot, so a replacement still fits when the
      // count is at its limit.
      Release(it->second);
      clip.list.erase(it);
    }
    if (instances_ >= kMaxInstances) {
      if (!warnedInstances_) LogError("swf: too many characters on the display list; more are left out");
      warnedInstances_ = true;
      return;
    }
    inst.def = t.character;
    Apply(inst, t);
    ++instances_;
    // The entry goes into the list before the sprite's first frame runs, because Self must find
    // the clip there. Actions of that frame are queued ahead of those from later tags of the
    // parent's frame.
    auto& placed = clip.list[t.depth] = std::move(inst);
    if (placed.def->kind == CharacterDef::Kind::Sprite) {
      placed.clip = std::make_shared<Clip>();
      placed.clip->timeline = &static_cast<SpriteDef&>(*placed.def).timeline;
      std::shared_ptr<Clip> child = placed.clip;
      Goto(*child, 0);
    }
  }

  static void Apply(Instance& inst, const ControlTag& t) {
    if (t.hasMatrix) inst.matrix = t.matrix;
    if (t.hasCxForm) inst.cxform = t.cxform;
    if (t.hasRatio) inst.ratio = t.ratio;
    if (t.hasName) inst.name = t.name;
    if (t.hasClipDepth) inst.clipDepth = t.clipDepth;
  }

  void RunActions() {
    int blocks = 0;
    while (!queue_.empty()) {
      // Blocks may queue others through Goto, so two frames jumping to each other would never
      // empty the queue without this limit.
      if (++blocks > kMaxActionBlocksPerStep) {
        if (!warnedActions_) LogError("swf: frame actions keep jumping; the rest are dropped");
        warnedActions_ = true;
        queue_.clear();
        return;
      }
      PendingActions p = queue_.front();
      queue_.erase(queue_.begin());
      if (auto clip = p.clip.lock()) Run(*clip, *p.bytes);
    }
  }

  void Run(Clip& clip, const std::vector<uint8_t>& bytes) {
    Reader r(bytes.data(), bytes.size());
    while (!r.Failed() && r.Left() > 0) {
      const uint8_t code = r.U8();
      if (code == 0) return;
      size_t length = 0;
      // Codes from 0x80 up carry a 16-bit length and operands: the bytes 81 02 00 05 00 go to
      // frame 5, counted from 0.
      if (code >= 0x80) length = r.U16();
      if (r.Failed() || length > r.Left()) return;
      // The operands get a reader of their own, made before Skip moves past them, so a bad operand
      // cannot read into the next action.
      Reader a(r.Here(), length);
      r.Skip(length);
      switch (code) {
        case 0x04:  // next frame
          Goto(clip, clip.current + 1);
          break;
        case 0x05:  // previous frame
          Goto(clip, clip.current - 1);
          break;
        case 0x06: clip.playing = true; break;
        case 0x07: clip.playing = false; break;
        case 0x81:  // go to frame
          Goto(clip, a.U16());
          break;
        case 0x8C: {  // go to label
          auto it = clip.timeline->labels.find(Lower(a.String()));
          if (!a.Failed() && it != clip.timeline->labels.end()) Goto(clip, it->second);
          break;
        }
        case 0x83: {  // get URL: "FSCommand:" requests go to the host
          const std::string url = a.String();
          const std::string target = a.String();
          // The prefix is 10 characters long, so "FSCommand:quit" passes "quit" on, with the
          // second string as its argument.
          if (Lower(url.substr(0, 10)) == "fscommand:" && g_fscommand)
            g_fscommand(this, url.c_str() + 10, target.c_str());
          break;
        }
        default: break;  // anything else is not played
      }
    }
  }

  void DrawList(RenderHandler& h, const Clip& clip, const Matrix& m, const CxForm& cx) {
    for (const auto& [depth, inst] : clip.list) {
      if (inst.clipDepth > 0) continue;  // masks are not drawn
      const Matrix im = m.Concat(inst.matrix);
      const CxForm icx = cx.Concat(inst.cxform);
      if (inst.clip) {
        DrawList(h, *inst.clip, im, icx);
      } else if (inst.def->kind == CharacterDef::Kind::Shape) {
        DrawShape(h, static_cast<const ShapeDef&>(*inst.def), im, icx);
      }
    }
  }

  // Some writers define a shape's bitmap only after the shape.
  BitmapInfo* FillBitmap(const FillStyle& fill) const {
    if (fill.bitmap) return fill.bitmap->bitmap.get();
    auto it = movie_->dictionary.find(fill.bitmapId);
    if (it == movie_->dictionary.end() || it->second->kind != CharacterDef::Kind::Bitmap) return nullptr;
    return static_cast<BitmapDef&>(*it->second).bitmap.get();
  }

  void DrawShape(RenderHandler& h, const ShapeDef& shape, const Matrix& m, const CxForm& cx) {
    h.SetMatrix(m);
    h.SetCxForm(cx);
    for (const ShapeDef::Mesh& mesh : shape.meshes) {
      if (mesh.fill.type == FillStyle::Type::Bitmap) {
        BitmapInfo* bitmap = FillBitmap(mesh.fill);
        if (!bitmap) continue;
        h.FillStyleBitmap(0, bitmap, mesh.fill.bitmapMatrix, mesh.fill.wrap);
      } else {
        h.FillStyleColor(0, mesh.fill.color);
      }
      // The count is in vertices of two numbers each: 12 numbers are 6 vertices, or two triangles.
      h.DrawTriangleList(mesh.triangles.data(), static_cast<int>(mesh.triangles.size() / 2));
    }
    h.FillStyleDisable(0);
    for (const ShapeDef::Line& line : shape.lines) {
      h.LineStyleColor(line.style.color);
      h.LineStyleWidth(line.style.width);
      h.DrawLineStrip(line.points.data(), static_cast<int>(line.points.size() / 2));
    }
    h.LineStyleDisable();
  }

  std::shared_ptr<MovieData> movie_;
  std::shared_ptr<Clip> root_;
  std::vector<PendingActions> queue_;
  float time_ = 0;
  // Instances in the whole tree, nested ones included; Place adds and Release subtracts.
  int instances_ = 0;
  bool warnedInstances_ = false;
  bool warnedActions_ = false;
  int mouseX_ = 0, mouseY_ = 0, mouseButtons_ = 0;
  int vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;
  float backgroundAlpha_ = 1.0f;
};

}  // namespace

SoundDef::~SoundDef() {
  // After a handler change the id belongs to a handler that may no longer exist, so it is left
  // alone.
  if (id >= 0 && handler && handler == g_sound && handlerGeneration == g_soundGeneration) handler->DeleteSound(id);
}

uint64_t SoundHandlerGeneration() { return g_soundGeneration; }

std::unique_ptr<File> File::Open(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::FILE* f = nullptr;
  if (mode[0] != 'r') {
    f = std::fopen(path, mode);
  } else {
    // A movie is read only from a plain file: opened without waiting, as a named pipe with no
    // writer would hold the caller forever, and neither a folder nor a device is a movie.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    // The check is made on the open descriptor, so the file tested is the file read. Non-blocking
    // mode is then cleared before the stream takes over.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
      f = ::fdopen(fd, mode);
    if (!f && fd >= 0) ::close(fd);
  }
  if (!f) return nullptr;
  return std::unique_ptr<File>(new File(f));
}
File::~File() { std::fclose(f_); }
size_t File::Read(void* out, size_t size) { return std::fread(out, 1, size, f_); }

void RegisterFileOpenerCallback(FileOpener opener) { g_opener = std::move(opener); }
void RegisterFsCommandCallback(FsCommandCallback callback) { g_fscommand = std::move(callback); }
void RegisterLogCallback(LogCallback callback) { g_log = std::move(callback); }
void SetRenderHandler(RenderHandler* handler) { g_render = handler; }
void SetSoundHandler(SoundHandler* handler) {
  g_sound = handler;
  // Counts up even when the same handler is set again, so sounds made before the call are neither
  // played nor deleted through it.
  ++g_soundGeneration;
}
RenderHandler* GetRenderHandler() { return g_render; }
SoundHandler* GetSoundHandler() { return g_sound; }

void LogError(const std::string& message) {
  if (g_log) g_log(true, message.c_str());
}
void LogMessage(const std::string& message) {
  if (g_log) g_log(false, message.c_str());
}

std::shared_ptr<Root> Player::LoadFile(const char* path) {
  const std::string name = path ? path : "";
  std::unique_ptr<File> file = g_opener ? g_opener(name.c_str()) : File::Open(name.c_str(), "rb");
  if (!file) {
    LogError("swf: cannot open " + name);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = file->Read(chunk, sizeof chunk);
    if (n == 0) break;
    if (bytes.size() + n > kMaxFileBytes) {
      LogError("swf: " + name + " is larger than " + std::to_string(kMaxFileBytes) + " bytes");
      return nullptr;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // The buffer is freed on return, so the parsed movie must not point into it.
  return LoadMemory(bytes.data(), bytes.size(), name.c_str());
}

std::shared_ptr<Root> Player::LoadMemory(const uint8_t* data, size_t size, const char* name) {
  auto movie = ParseMovie(data, size, name ? name : "");
  if (!movie) return nullptr;
  return std::make_shared<RootImpl>(std::move(movie));
}

}  // namespace swf
