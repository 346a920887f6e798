// UIEnabler: widgets that become visible, usable and coloured only from a player level on, read
// from a data table; and the colour component helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/widgets/ui_widget.h"

namespace ui {

// Components of a 32-bit ARGB colour, 0..1.
float ColorGetAlpha(uint32_t argb);
float ColorGetRed(uint32_t argb);
float ColorGetGreen(uint32_t argb);
float ColorGetBlue(uint32_t argb);

}  // namespace ui

// Entries hold their widget by handle and by panel and widget name: a widget deleted (its panel
// reloaded, say) is looked up again by name at the next SetLevel, and an entry whose widget is
// nowhere is passed over. Activation scripts and callbacks may change the UI or load the table
// again; SetLevel notices and stops, so nothing it walks is touched after it changed.
class UIEnabler {
 public:
  struct Entry {
    ui::WidgetHandle widget;
    std::string panelName;
    std::string widgetName;
    float savedColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t minLevel = 0;
    float greyLevel = -1.0f;
    bool enables = false;
    bool shows = false;
    std::string activationScript;
    int32_t id = 0;
    bool activated = true;
  };

  // A plain function with its user value: (user value, widget, entry ID).
  using ActivateFunction = void (*)(void* user, ui::UIWidget* widget, int32_t id);
  // An object's method, bound by SetActivateMethod.
  using ActivateMethod = std::function<void(ui::UIWidget* widget, int32_t id)>;

  static UIEnabler& Instance();

  UIEnabler() = default;
  UIEnabler(const UIEnabler&) = delete;
  UIEnabler& operator=(const UIEnabler&) = delete;

  void Load(const std::string& fileName, const std::string& tableName);
  // Applies a level (-1: none, everything enabled). Returns the level now applied, or the number
  // of entries when -1 comes after a real level (which keeps that level).
  int32_t SetLevel(int32_t level, bool activate);
  void Clear();

  // Called, in this order, for each widget that an activating level enables; null clears.
  void SetActivateCallback(ActivateFunction function, void* user);
  template <typename T>
  void SetActivateMethod(T* object, void (T::*method)(ui::UIWidget*, int32_t)) {
    if (!object || !method) {
      activateMethod_ = nullptr;
      return;
    }
    activateMethod_ = [object, method](ui::UIWidget* widget, int32_t id) { (object->*method)(widget, id); };
  }
  void ClearActivateMethod() { activateMethod_ = nullptr; }

  const std::vector<Entry>& GetEntries() const { return entries_; }
  size_t EntryCount() const { return entries_.size(); }
  int32_t GetLastLevel() const { return lastLevel_; }

 private:
  // The entry's widget, looked up again by name when its handle has gone.
  ui::UIWidget* Resolve(Entry& entry);
  void RunActivation(size_t index, uint64_t generation);

  std::vector<Entry> entries_;
  int32_t lastLevel_ = -1;
  // Counts loads and clears, so a SetLevel sees when its entries were replaced under it.
  uint64_t generation_ = 0;
  ActivateFunction activateFunction_ = nullptr;
  void* activateUser_ = nullptr;
  ActivateMethod activateMethod_;
};
