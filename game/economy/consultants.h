// The consultants of the running island: four slots of offers and hires, their hire, upkeep and
// dismissal, the effect factors they give while hired, and their rows in the panel "consultants".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/widgets/ui_widget.h"

struct CONSULTANT_DATA;
class VDAConsultantData;
class VDAIslandHooks;
class VDAResource;

namespace num {
class Random;
}

struct ConsultantSlot {
  const CONSULTANT_DATA* record = nullptr;  // none: the slot is empty
  bool hired = false;
  float timer = 0.0f;  // game seconds since the hire or the last upkeep payment
};

class VDAConsultantManager {
 public:
  static constexpr int kSlotCount = 4;
  static constexpr int kWidgetsPerSlot = 10;

  // island may be null: the steps that tell it are skipped. The tables default to the game's.
  explicit VDAConsultantManager(VDAIslandHooks* island, VDAConsultantData* table = nullptr,
                                VDAResource* store = nullptr);
  virtual ~VDAConsultantManager();
  VDAConsultantManager(const VDAConsultantManager&) = delete;
  VDAConsultantManager& operator=(const VDAConsultantManager&) = delete;

  // Binds the panel "consultants" and its widgets, once it exists.
  void SetupUI();
  void RefreshUI();
  void OnHireButton(int slot);
  void Dismiss(int slot, bool notify);
  void Update(float dt);
  void PayUpkeep();
  // factor becomes the product of the matching effects' Values; unchanged when none matches.
  void GetMultiplier(int kind, std::string_view name, float& factor) const;
  bool IsHired(std::string_view name) const;
  // Counts every change of a slot's consultant or hire: a factor worked out since is still good.
  uint32_t SlotsChanged() const { return slotsChanged_; }
  void PickOffered(bool keepOffers);
  void RerollOffers() { PickOffered(false); }

  void ClearSlots();
  // An empty name, false and 0 for an empty slot or an index outside 0..3.
  void GetSlot(int i, std::string& name, bool& hired, float& timer) const;
  void SetSlot(int i, std::string_view name, bool hired, float timer);
  const ConsultantSlot& Slot(int i) const { return slots_[static_cast<size_t>(i)]; }

  // The island's script methods: the panel opened, "DismissConsultant"(1..4), "GetConsultantDiscount".
  void SetupConsultantsUI();
  void DismissFromScript(double index);
  float GetConsultantDiscount(std::string_view name) const;

  // The generator the offers are drawn with (not owned; null: the program's).
  void SetRandom(num::Random* random) { random_ = random; }

 private:
  bool ValidSlot(int slot) const { return slot >= 0 && slot < kSlotCount; }
  void TellIsland(const CONSULTANT_DATA& record, bool hired);

  VDAIslandHooks* island_;
  VDAConsultantData* table_;
  VDAResource* store_;
  num::Random* random_ = nullptr;
  std::array<ConsultantSlot, kSlotCount> slots_{};
  ui::WidgetHandle panel_{};
  std::array<std::array<ui::WidgetHandle, kWidgetsPerSlot>, kSlotCount> widgets_{};
  bool bound_ = false;
  bool clockWarned_ = false;
  // The effect kinds of the hired consultants (a bit each), worked out again only after a
  // slot's consultant or hire changed: every write of those counts slotsChanged_ up.
  uint32_t HiredEffectKinds() const;
  uint32_t slotsChanged_ = 0;
  mutable uint32_t kindsSeen_ = 0;
  mutable uint32_t hiredKinds_ = 0;
  mutable bool kindsKnown_ = false;
};
