// Test helper: a Graphics that records draw calls, with fake image files.
#include "tests/support/recording_graphics.h"

#include <algorithm>
#include <utility>

#include "engine/core/base/text/text_util.h"

namespace testing_support {

std::unique_ptr<Image> MakeFakeImage(int32_t w, int32_t h, const std::string& name) {
  auto image = std::make_unique<Image>();
  image->name = name;
  image->width = w;
  image->height = h;
  image->AdoptSurface(std::make_unique<NullSurface>(w, h));
  return image;
}

// With no vertices the starting extremes stay, so left is 1e30 and right is -1e30: an inverted
// box, not one of zero size.
void RecordedDraw::Bounds(float& left, float& top, float& right, float& bottom) const {
  left = top = 1e30f;
  right = bottom = -1e30f;
  for (const ScreenVertex& v : vertices) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
}

RecordingGraphics::RecordingGraphics(int32_t width, int32_t height) : NullGraphics(width, height) {
  // Keeps the Graphics that was current, so that the destructor can put it back and recorders can
  // nest.
  previous_ = g_graphics;
  g_graphics = this;
  g_letterboxX = g_letterboxY = 0;
  filtering_ = true;  // as the renderer's 2D defaults leave it
  // The arrays have no initializer of their own; -1 marks a state that was never set, and
  // DrawArray copies it into the draw as such.
  std::fill(std::begin(renderStates), std::end(renderStates), -1);
  for (auto& stage : stageStates) std::fill(std::begin(stage), std::end(stage), -1);
}

RecordingGraphics::~RecordingGraphics() {
  // When another Graphics has been installed since, it stays current.
  if (g_graphics == this) g_graphics = previous_;
}

NullSurface& RecordingGraphics::AddImageFile(const std::string& name, int32_t w, int32_t h) {
  auto& slot = files_[ToLowerAscii(name)];
  // Adding a name again, in any case, destroys its earlier surface, to which LoadImage may have
  // handed out pointers.
  slot = std::make_unique<NullSurface>(w, h);
  slot->name = ToLowerAscii(name);
  return *slot;
}

void RecordingGraphics::RemoveImageFile(const std::string& name) { files_.erase(ToLowerAscii(name)); }

void RecordingGraphics::ClearRecords() {
  // Bound textures, states and image files stay, so the next draw still sees them.
  draws.clear();
  loadRequests.clear();
  setTextureCalls = 0;
  filteringChanges.clear();
}

void RecordingGraphics::SetDefaultStates() {
  SetBlendMode(false);
  SetTexture(0, nullptr);
  // Set directly, so a reset adds nothing to filteringChanges, while the SetTexture above does
  // count in setTextureCalls.
  filtering_ = true;
}

void RecordingGraphics::SetFiltering(bool on) {
  filteringChanges.push_back(on);
  Graphics::SetFiltering(on);
}

void RecordingGraphics::SetTextureStageOp(int32_t stage, int32_t kind, int32_t value) {
  if (stage >= 0 && stage < 2 && kind >= 0 && kind < kTextureStageKindCount) stageStates[stage][kind] = value;
}

void RecordingGraphics::SetRenderState(int32_t kind, int32_t value) {
  if (kind >= 0 && kind < kRenderStateCount) renderStates[kind] = value;
}

bool RecordingGraphics::SetTexture(int32_t stage, Image* image) {
  ++setTextureCalls;
  // Other stages are counted but not kept.
  if (stage == 0 || stage == 1) boundTexture[stage] = image;
  return true;
}

void RecordingGraphics::DrawArray(const ScreenVertex* vertices, int32_t count, int32_t kind) {
  if (!vertices || count <= 0) return;
  RecordedDraw d;
  // The states are copied now, since later calls change them; the texture is only a pointer, so
  // its image must still exist when a test looks into it.
  d.texture = boundTexture[0];
  d.kind = kind;
  d.vertices.assign(vertices, vertices + count);
  d.srcBlend = renderStates[kRsSrcBlend];
  d.destBlend = renderStates[kRsDestBlend];
  d.alphaTest = renderStates[kRsAlphaTest];
  d.mipFilter = stageStates[0][kTsMipFilter];
  d.filtered = IsFiltering();
  draws.push_back(std::move(d));
  ++drawCallsThisFrame_;
}

std::unique_ptr<Image> RecordingGraphics::LoadImage(const std::string& fileName) {
  // Noted before the lookup and as spelled by the caller, so failed loads are listed too.
  loadRequests.push_back(fileName);
  auto it = files_.find(ToLowerAscii(fileName));
  if (it == files_.end()) return nullptr;
  auto image = std::make_unique<Image>();
  image->name = fileName;
  // The surface still belongs to files_, unlike the adopted one in MakeFakeImage.
  image->SetSurface(it->second.get());
  image->width = it->second->width;
  image->height = it->second->height;
  return image;
}

}  // namespace testing_support
