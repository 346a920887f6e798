// Skins: resizable frame images for widgets, one whole image or nine slices per mouse state,
// read from the skin file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/sprites/ui_sprite.h"

namespace luakit {
class Object;
}

namespace ui {

class UISkinData {
 public:
  static constexpr int kStateCount = 3;  // "MouseOff", "MouseOver", "MouseClick"
  static constexpr int kSliceCount = 9;  // row * 3 + column, top-left first
  static constexpr int kWholeIndex = 9;  // SetSlice's index of the whole image

  struct State {
    UISprite slices[kSliceCount];
    UISprite whole;
    bool wholeImage = false;
  };

  void Draw(int state, const math::Vec2& position, const math::Vec2& size, uint32_t colour);
  math::Vec2 SnapSize(const math::Vec2& size) const;
  math::Vec2 GetCellSize(int state) const;
  void LoadState(const luakit::Object& value, int state);
  void SetSlice(const std::string& imageName, int state, int index);

  std::string name;
  State states[kStateCount];
  bool clampSize = true;
};

using SkinSet = num::NamedSet<UISkinData>;

// The skin table, made on first use.
SkinSet& GetSkinSet();
// Replaces the table's contents with the skins of the file; false (logged) when it cannot run.
bool LoadSkins(const std::string& fileName);

// A widget's reference to a skin by name. It finds the record again after the table has been
// reloaded, so it never points at a deleted record.
class UISkinElement {
 public:
  static std::unique_ptr<UISkinElement> Create(const std::string& skinName);

  // The record of the name; null when no skin of that name is loaded.
  UISkinData* GetSkin();
  const std::string& SkinName() const { return skinName_; }
  // Nothing is drawn, and sizes stay as given, without a skin.
  void Draw(int state, const math::Vec2& position, const math::Vec2& size, uint32_t colour);
  math::Vec2 SnapSize(const math::Vec2& size);

 private:
  std::string skinName_;
  UISkinData* skin_ = nullptr;
  uint32_t generation_ = 0;
};

}  // namespace ui
