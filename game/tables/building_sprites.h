// The building looks of "info/building_sprites.lua": sprites, footprint, offsets and attachment templates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

// A template; each building makes its own live copies.
struct VDABuildingAttachment {
  std::string Sprite;
  std::string Biped;  // a bone animation's name
  math::Vec2 Offset;  // pixels from the base sprite
  int32_t RenderPopulation = -1;  // least occupancy state to show at; -1 always
  bool RenderWorking = false;
  bool RenderBase = false;
  bool IsPrimary = false;
  bool Fade = false;
  bool IsBackground = false;
  bool MouseOver = false;
};

class VDABuildingSprites : public script::StateHolder {
 public:
  struct BUILDING_SPRITES {
    std::string Name;
    std::string BaseSprite;
    std::string WorkSprite;
    std::string ConstructSprite;
    std::string FGSprite;
    std::string Icon;
    math::Vec2 Offset;
    math::Vec2 FGOffset;
    int32_t ConstructCount = 1;
    int32_t Width = 1;
    int32_t Height = 1;
    std::vector<VDABuildingAttachment> Attachments;
  };

  explicit VDABuildingSprites(std::string_view file = "info/building_sprites.lua");
  virtual ~VDABuildingSprites();

  const std::vector<std::unique_ptr<BUILDING_SPRITES>>& Records() const { return list_; }
  // The editor changes records in place and then saves them.
  BUILDING_SPRITES* Find(std::string_view name) const { return index_.Find(name); }
  std::string GetIcon(std::string_view name) const;
  // Whether the file did not run or sets no "BuildingSprites" table: every building then stands
  // without a look, which the player is told of.
  bool Refused() const { return refused_; }

  // Writes every record to the file it was loaded from, through a temporary
  // file that replaces it only when whole. False, logged, when that fails.
  bool Save() const;
  bool Save(const std::string& path) const;

 private:
  std::string file_;
  bool refused_ = false;
  std::vector<std::unique_ptr<BUILDING_SPRITES>> list_;
  num::NamedSet<BUILDING_SPRITES> index_{false, true};  // the list owns the records
};

VDABuildingSprites& GetBuildingSprites();
void DestroyBuildingSprites();
