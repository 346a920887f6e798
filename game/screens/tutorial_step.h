// Tutorial steps: advisor messages that teach one action, with up to two bobbing arrows at a place
// in the world or at a widget, a start condition, a completion test, the click screen that pauses
// the game, the Gold top-up and the chaining to the next step. The kinds supply where to point
// and when the step is complete.
#pragma once

#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "game/screens/advisor.h"
#include "game/screens/tutorial_data.h"

class VDAObject;

struct TutorialPointer {
  enum Kind : int { kNone = 0, kWorld = 1, kWidget = 2 };
  int kind = kNone;
  int corner = 0;  // kOffScreen: the arrow does not fit and is not drawn
  math::Vec2 position{0.0f, 0.0f};
  math::Vec2 size{0.0f, 0.0f};
  math::Vec2 bob{0.0f, 0.0f};
  float phase = 0.0f;  // degrees
  // The widget a widget arrow points at: once it is gone the arrow is not drawn.
  ui::WidgetHandle widget;
};

constexpr int kPointerOffScreen = 5;
// Sound event of the Gold top-up.
constexpr int kSoundMoneyEarned = 31;

// The arrow's corner for a rectangle at screenPosition (the quarter of the screen its centre is
// in) and where the arrow sprite goes relative to it; kPointerOffScreen when it would not fit.
// spriteSizes are the four arrows' sizes by corner.
int ChooseCorner(const math::Vec2& screenPosition, const math::Vec2& size, const math::Vec2 spriteSizes[4],
                 math::Vec2* offset);

class VDAAdvisorTutorial : public VDAAdvisorMsg {
 public:
  VDAAdvisorTutorial(VDAAdvisor* advisor, const TUTORIAL_DATA* record);
  ~VDAAdvisorTutorial() override;

  bool IsPersistent() override { return true; }
  bool IsReady() override { return ready; }
  bool CanFinish() override { return canFinish; }
  bool IsTutorial() override { return true; }
  bool UseAltText() override { return useAltText; }
  bool IsBlocking() override { return record && record->PauseGame; }
  void OnBecameHead() override;
  void OnShow() override;
  void OnHide() override;
  void OnFinished() override;
  bool OnCloseClicked() override;
  bool TickDelay(float dt) override;
  bool Tick(float dt) override;
  void RenderWorldPointers() override;
  void RenderWidgetPointers() override;
  void AimWidgetPointers() override;
  void AimWorldPointers() override;

  virtual bool PointersOverPopups() { return false; }
  virtual bool CanStart() { return true; }
  virtual bool HasPointers() { return false; }
  virtual bool CanArm() = 0;
  virtual bool IsComplete() = 0;

  void SetPointer(int index, const math::Vec2& position, const math::Vec2& size, bool isWidget);
  void PointAtWidget(int index, ui::UIWidget* widget);
  void PointAtWidgetByName(int index, const std::string& panelName, const std::string& widgetName);
  void PointAtObject(int index, const VDAObject* object);
  void PointAtTiles(int index, int32_t x, int32_t y, int32_t w, int32_t h);
  void ClearPointer(int index);
  bool WasShownBefore() const;
  void Bob(float dt);

  const TutorialPointer& Pointer(int index) const { return pointers[index & 1]; }
  bool IsArmed() const { return armed; }

 protected:
  AdvisorHost* Host() const { return advisor ? advisor->Host() : nullptr; }
  void SpriteSizes(math::Vec2 out[4]) const;

  TutorialPointer pointers[2];
  ui::UISprite arrows[4];
  const TUTORIAL_DATA* record;
  bool armed = false;
  bool ready = true;
  bool canFinish = false;
  bool useAltText = false;
};

// The step for the identifier, or null when there is none or its kind builds nothing. The advisor
// also asks CanStart; a predecessor's Next does not.
std::unique_ptr<VDAAdvisorTutorial> CreateTutorialStepFor(const std::string& tutorialId, VDAAdvisor* advisor);
// The advisor's factory: a step only when it may start.
std::unique_ptr<VDAAdvisorMsg> CreateTutorialStep(const std::string& key, VDAAdvisor* advisor);

using TutorialKindBuilder = std::unique_ptr<VDAAdvisorTutorial> (*)(VDAAdvisor*, const TUTORIAL_DATA*);
// The game's own builder of each kind (tutorial_kinds.cpp); null outside 0..13.
TutorialKindBuilder BuiltInTutorialKind(int kind);
// Replaces the builder of a kind; null puts the game's own back.
void SetTutorialKindBuilder(int kind, TutorialKindBuilder builder);

// Queues the steps the tutorial was at when the island was saved (see
// AdvisorHost::IsTutorialPending), in the order of the table; the advisor's greeting goes first.
void ResumeTutorial(VDAAdvisor* advisor);

// The tutorial of the first levels starts with a random hint; it never queues a message itself.
VDAAdvisorMsg* StartLevelTutorial(const VDA_LEVEL_DATA* level, VDAAdvisor* advisor, bool suppress);
