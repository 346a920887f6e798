// well::HelpManager: the queue of hint requests, and when the next hint is shown in the popup.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/ui/help/abstract_help.h"
#include "engine/ui/widgets/ui_widget.h"

namespace well {

// A hint waiting for its turn: a rectangle, or a widget whose rectangle is taken when the hint
// is shown (a widget gone by then drops the hint).
struct HintRequest {
  int32_t id = 0;
  math::Vec2 cornerA{0.0f, 0.0f};
  math::Vec2 cornerB{0.0f, 0.0f};
  ui::WidgetHandle target;
  bool hasTarget = false;
};

// The game decides which hints are allowed (IsAllowed), remembers those shown (RecordShown) and
// makes the popup (CreatePopup, which sets `popup`). One hint shows at a time; the others wait.
class HelpManager {
 public:
  HelpManager();
  virtual ~HelpManager();
  HelpManager(const HelpManager&) = delete;
  HelpManager& operator=(const HelpManager&) = delete;

  virtual void ShowNext();
  // Ends a hint shown for longer than its minimum time and shows the next one.
  virtual void Update();
  virtual bool IsAllowed(int32_t id) = 0;
  virtual void RecordShown(int32_t id) = 0;
  virtual void CreatePopup() = 0;
  virtual std::string GetHintKey(int32_t id);

  void QueueHint(int32_t id, const math::Vec2& cornerA, const math::Vec2& cornerB);
  void QueueHint(int32_t id, ui::UIWidget* target);
  bool IsPopupOpen() const;
  void UpdatePopup(float dt);
  void RenderPopup(const math::Vec2& offset);
  void ClosePopupNow();
  void ClearQueue() { queue.clear(); }

  AbstractHelp* GetPopup() const { return popup.get(); }
  const std::vector<HintRequest>& GetQueue() const { return queue; }

 protected:
  std::unique_ptr<AbstractHelp> popup;
  math::Counter counter{0.0f};
  std::vector<HintRequest> queue;
  float right = 0.99f;
  float bottom = 0.99f;
  float left = 0.01f;
  float top = 0.05f;

 private:
  void Queue(const HintRequest& request);
};

}  // namespace well
