// Skins: the skin file, size snapping to the cell grid and nine-slice drawing.
#include "engine/sprites/ui_skin.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/sprites/image_loader.h"
#include "platform/lua/script_kit.h"

namespace ui {

namespace {

// Reads skins from a Lua file into one shared table and draws each as a single image or as nine
// slices, with a set of images per mouse state. LoadSkins empties the table and raises
// g_skinGeneration. A UISkinElement holds a skin's name and a cached pointer, and GetSkin repeats
// the look-up when the generation has changed, so a pointer to a deleted record is not used.
// Drawing and size snapping go from the element through GetSkin to UISkinData, where the top-left
// slice supplies the cell size for both.
const char* const kStateKeys[UISkinData::kStateCount] = {"MouseOff", "MouseOver", "MouseClick"};
// Row by row, as Draw finds a slice at r * 3 + c: "CR" is row 1, column 2, so index 5.
const char* const kSliceKeys[UISkinData::kSliceCount] = {"TL", "TC", "TR", "CL", "CC", "CR", "BL", "BC", "BR"};

// Bumped whenever the table's records are deleted, so references know to look again.
uint32_t g_skinGeneration = 1;

// An unknown state falls back to 0, the "MouseOff" images.
int ValidState(int state) { return state >= 0 && state < UISkinData::kStateCount ? state : 0; }

// The top-left slice stands for all nine: without it the state counts as having no images.
const UISprite& TestSprite(const UISkinData::State& s) { return s.wholeImage ? s.whole : s.slices[0]; }

}  // namespace

SkinSet& GetSkinSet() {
  static SkinSet set(true, true);
  return set;
}

bool LoadSkins(const std::string& fileName) {
  SkinSet& set = GetSkinSet();
  // The old skins go before the file is read, so a failed load leaves the table empty.
  set.Clear();
  ++g_skinGeneration;
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), fileName)) {
    LOG_ERROR("Unable to load UI theme " << fileName << "!");
    return false;
  }
  const luakit::Object skins = script::GetGlobal(state.get(), "Skin");
  const int count = skins.IsTable() ? skins.GetLength() : 0;
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = skins.GetByIndex(i);
    auto skin = std::make_unique<UISkinData>();
    skin->name = script::GetString(entry, "Name", "");
    skin->clampSize = script::GetBool(entry, "ClampSize", true);
    for (int s = 0; s < UISkinData::kStateCount; ++s) skin->LoadState(script::GetField(entry, kStateKeys[s]), s);
    // The table takes ownership only when Add succeeds; otherwise the unique_ptr deletes the skin.
    if (set.Add(skin->name, skin.get())) skin.release();
  }
  return true;
}

// A string gives one image for the whole element, a table gives nine slices, and any other value
// leaves the state as it was.
void UISkinData::LoadState(const luakit::Object& value, int state) {
  if (state < 0 || state >= kStateCount) return;
  if (value.IsString()) {
    SetSlice(value.GetString(), state, kWholeIndex);
    states[state].wholeImage = true;
  } else if (value.IsTable()) {
    states[state].wholeImage = false;
    // A missing key reads as an empty name, for which SetSlice releases that slice.
    for (int i = 0; i < kSliceCount; ++i) SetSlice(script::GetString(value, kSliceKeys[i], ""), state, i);
  }
}

void UISkinData::SetSlice(const std::string& imageName, int state, int index) {
  if (state < 0 || state >= kStateCount || index < 0 || index > kWholeIndex) return;
  UISprite& sprite = index == kWholeIndex ? states[state].whole : states[state].slices[index];
  if (imageName.empty()) {
    sprite.Release();
    return;
  }
  sprite.Create(imageName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  sprite.size = sprite.GetSize(1.0f);
}

math::Vec2 UISkinData::GetCellSize(int state) const {
  const State& s = states[ValidState(state)];
  if (s.wholeImage) return s.whole.size;
  if (s.slices[0].HasImage()) return s.slices[0].size;
  return math::Vec2(0.0f, 0.0f);
}

math::Vec2 UISkinData::SnapSize(const math::Vec2& size) const {
  if (!clampSize) return size;
  const State& off = states[0];
  const math::Vec2 cell = GetCellSize(0);
  // A size near zero counts as not given: a sliced skin then becomes three cells by three, one for
  // each slice.
  if (size.Magnitude() < 0.001f) {
    if (off.wholeImage) return off.whole.size;
    return math::Vec2(3.0f * cell.x, 3.0f * cell.y);
  }
  // No cell to count in (an empty top-left slice): the size stays as given.
  if (off.wholeImage || cell.x <= 0.0f || cell.y <= 0.0f) return size;
  const float sw = ScreenWidthPixels(), sh = ScreenHeightPixels();
  if (sw <= 0.0f || sh <= 0.0f) return size;
  // Rounds up to whole cells: with a cell of 0.05 on a screen 1000 wide, 0.12 is 2.4 cells and
  // becomes 0.15. The small deduction keeps rounding noise from adding a cell: 0.10001 is 2.0002 -
  // 0.0005, so still 2.
  return math::Vec2(std::ceil(size.x / cell.x - 0.5f / sw) * cell.x, std::ceil(size.y / cell.y - 0.5f / sh) * cell.y);
}

void UISkinData::Draw(int state, const math::Vec2& position, const math::Vec2& size, uint32_t colour) {
  ProfileScope scope("UISkinElement");
  state = ValidState(state);
  // A state without images is drawn with those of state 0; if that has none either, nothing is
  // drawn.
  if (!TestSprite(states[state]).HasImage()) {
    if (state == 0) return;
    state = 0;
    if (!TestSprite(states[0]).HasImage()) return;
  }
  State& s = states[state];
  if (s.wholeImage) {
    s.whole.SetRect(position, size, 0.0f, 1.0f, colour);
    s.whole.Render();
    return;
  }
  const math::Vec2 cell = GetCellSize(state);
  // The middle slices stretch over what the two outer cells leave, which is negative when the size
  // is below two cells.
  const float midW = size.x - 2.0f * cell.x, midH = size.y - 2.0f * cell.y;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      // With a cell of 0.05, a width of 0.08 drops the middle column and lets the right one
      // overlap the left; at 0.05 or less only the left column remains.
      if ((c == 1 && midW < 0.0f) || (r == 1 && midH < 0.0f) || (c == 2 && size.x <= cell.x) ||
          (r == 2 && size.y <= cell.y))
        continue;
      // The right column is placed from the far edge, so it ends exactly at position.x + size.x
      // even when the columns overlap.
      const float x = c == 2 ? position.x + midW + cell.x : position.x + c * cell.x;
      const float y = r == 2 ? position.y + midH + cell.y : position.y + r * cell.y;
      const float w = c == 1 ? midW : cell.x, h = r == 1 ? midH : cell.y;
      UISprite& slice = s.slices[r * 3 + c];
      slice.SetRect(math::Vec2(x, y), math::Vec2(w, h), 0.0f, 1.0f, colour);
      slice.Render();
    }
  }
}

// An unknown skin name is no error here: the element draws nothing and can still find its skin
// after a later LoadSkins.
std::unique_ptr<UISkinElement> UISkinElement::Create(const std::string& skinName) {
  auto element = std::make_unique<UISkinElement>();
  element->skinName_ = skinName;
  element->GetSkin();
  return element;
}

UISkinData* UISkinElement::GetSkin() {
  if (generation_ != g_skinGeneration) {
    // A failed look-up is remembered too, so it is not repeated until the generation changes.
    skin_ = GetSkinSet().Find(skinName_);
    generation_ = g_skinGeneration;
  }
  return skin_;
}

void UISkinElement::Draw(int state, const math::Vec2& position, const math::Vec2& size, uint32_t colour) {
  if (UISkinData* skin = GetSkin()) skin->Draw(state, position, size, colour);
}

math::Vec2 UISkinElement::SnapSize(const math::Vec2& size) {
  UISkinData* skin = GetSkin();
  return skin ? skin->SnapSize(size) : size;
}

}  // namespace ui
