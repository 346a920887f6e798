// What the island's frame reaches beside and above it: the display, the advisor, the window and
// help popups, the living objects (critters, trash, wildlife) and incidents.
// Each is a pointer that may be null; the steps that need an absent one are skipped. Every member
// of a hook is pure, so an adapter that forgets one does not build.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/base/math/math_vector.h"

// The heads-up display as the frame and the camera use it.
class IslandFrameHud {
 public:
  virtual ~IslandFrameHud() = default;
  virtual void SetResourceCounts(int32_t gold, int32_t wood) = 0;
  virtual void Update(float dt) = 0;
  // A modal panel shows or any popup is open: the simulation and the scrolling wait.
  virtual bool IsBlocking() const = 0;
  // Whether the HUD covers that point of the screen (fractions of the game area).
  virtual bool IsPointerOver(const math::Vec2& point) const = 0;
  virtual bool HasFreeEventSlot() const = 0;
  virtual void ShowScrollArrows(bool left, bool right, bool up, bool down) = 0;
  virtual void SetDayTransition(bool on) = 0;
  virtual void SetSpeedButton(const std::string& up, const std::string& over, const std::string& down,
                              const std::string& clickScript) = 0;
  virtual void PushVictoryPopup() = 0;
  virtual void PushStageSummary(int32_t stage) = 0;
  virtual void Render() = 0;
};

class IslandAdvisor {
 public:
  virtual ~IslandAdvisor() = default;
  // The current message holds the player's input until it is read.
  virtual bool IsBlocking() const = 0;
  virtual void Update(float dt) = 0;
  virtual void FlushAndShowStageIntro(int32_t stage) = 0;
  // Guidance: a level begins (newLevel) or a saved one resumes; goals, drawing and the script's
  // "EndTutorial" reach the advisor through these.
  virtual void Start(bool newLevel) = 0;
  virtual void OnGoalCompleted(const void* goal) = 0;
  virtual void OnGoalLost(const void* goal) = 0;
  virtual void RenderWorldPointers() = 0;
  // Re-aiming the arrows of the message on screen: at map places after the camera moved, at
  // widgets after the display was drawn.
  virtual void UpdateWorldPointers() = 0;
  virtual void OnScreenChanged() = 0;
  virtual void EndTutorial() = 0;
  // The level editor opens: nothing of the advisor stays on screen or takes input.
  virtual void OnEditorStarted() = 0;
  // A goal line was clicked: the message on show is closed, even one that holds the island, and
  // the goal's advice (a text key, or the tutorial step of that name) takes its place.
  virtual void ShowGoalAdvice(const std::string& advisorKey) = 0;
};

// The window and the help popups. The level screen reads the application's window; an island
// given none (logged once) counts as focused with the pointer inside.
class IslandWindow {
 public:
  virtual ~IslandWindow() = default;
  virtual bool HasFocus() const = 0;
  virtual bool IsFullScreen() const = 0;
  virtual bool IsPointerInside() const = 0;
  virtual bool IsHelpPopupOpen() const = 0;
  virtual bool IsScoreRequestRunning() const = 0;
};

// The critters, trash and wildlife, each list updated from its last member to its first.
class IslandLiving {
 public:
  virtual ~IslandLiving() = default;
  // Resets the tourists' per-frame choice counter, then updates every critter.
  virtual void UpdateCritters(float dt) = 0;
  virtual void UpdateTrash(float dt) = 0;
  virtual void UpdateWildlifeBodies(float dt) = 0;
  virtual void UpdateWildlifeManager(float dt) = 0;
  // OnPause / OnResume of the critters, the trash and the wildlife bodies, in that order.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Evicts tourists beyond the lodgings' occupancy (at most max evictions; <= 0 all); the count.
  virtual int32_t CheckOverpopulation(int32_t max) = 0;
  // The animals that are not map objects draw over the island's objects.
  virtual void RenderWildlife(const math::Vec2& camera) = 0;
};

// Incidents at buildings: one drawn at random and given to a building it applies to.
class IslandIncidents {
 public:
  virtual ~IslandIncidents() = default;
  virtual bool TryRandomBuildingEvent() = 0;
};

struct IslandFrameHooks {
  IslandFrameHud* hud = nullptr;
  IslandAdvisor* advisor = nullptr;
  IslandWindow* window = nullptr;  // null: focused with the pointer inside, logged once
  IslandLiving* living = nullptr;
  IslandIncidents* incidents = nullptr;
};
