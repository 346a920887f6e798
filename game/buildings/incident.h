// Incidents at buildings: a timed event bound to one building and one record of the incident
// table, answered by a response team in an event car. Outside the building an incident is only
// ever reached through an IncidentHandle, so a display slot or a car that outlives it finds
// nothing instead of freed memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"

class VDAGlade;
class VDABuilding;
class VDAObject;
struct BUILDING_EVENT;

// The building's handle plus the serial of the incident it held when the handle was taken.
struct IncidentHandle {
  util::Handle<VDABuilding> building;
  uint32_t serial = 0;
  bool operator==(const IncidentHandle& o) const { return building == o.building && serial == o.serial; }
};

// A timed event: Update counts towards the duration and finishes it there; Finish runs End once.
class VDAGameEvent {
 public:
  explicit VDAGameEvent(float durationIn) : duration(durationIn) {}
  virtual ~VDAGameEvent() = default;
  VDAGameEvent(const VDAGameEvent&) = delete;
  VDAGameEvent& operator=(const VDAGameEvent&) = delete;

  virtual void Update(float dt);
  void Finish();
  virtual void End() {}
  // Out of time: a positive duration that elapsed has reached.
  bool TimedOut() const { return duration > 0.0f && elapsed >= duration; }

  float duration = 0.0f;  // 0 or less: never times out
  float elapsed = 0.0f;
  bool finished = false;
};

class VDABuildingEvent : public VDAGameEvent {
 public:
  VDABuildingEvent(VDABuilding& buildingIn, float durationIn);

  void SetData(const BUILDING_EVENT* recordIn) { record = recordIn; }
  // Posts the start notice and plays the start sound.
  void Start();
  void End() override;

  // The display slot's click: sends the nearest free response team, ends the incident when no
  // team is needed, or prompts when none can come.
  void DispatchResponse();
  // An event car's work at the building; true once the response time is reached.
  bool AdvanceResponse(float dt, int32_t critterKind);
  void AddResponder(util::Handle<VDAObject> car);
  void RemoveResponder(util::Handle<VDAObject> car);
  // Cars still on the island count; one removed before it finished no longer blocks a new call.
  bool HasResponders() const;
  float GetResponseProgress() const;
  void SetResponseProgress(float fraction);
  float GetEfficiency() const;
  std::string GetDesc() const;
  std::string GetIconName() const;
  // Detrimental with an efficiency of 0 or less: the building stops while it runs.
  bool StopsBuilding() const;
  IncidentHandle Handle() const;

  VDABuilding* building;
  const BUILDING_EVENT* record = nullptr;
  float responseProgress = 0.0f;
  std::vector<util::Handle<VDAObject>> responders;
  const uint32_t serial;

 private:
  std::string GoToBuildingScript() const;
};

// The incident a handle names while it runs on a standing building; null otherwise.
VDABuildingEvent* ResolveIncident(const VDAGlade& island, const IncidentHandle& handle);
// The slot's click through a handle: does nothing for an incident that ended or a building gone.
bool DispatchIncident(const VDAGlade& island, const IncidentHandle& handle);
// The handles of every running incident on the island, in building order.
std::vector<IncidentHandle> CollectIncidents(const VDAGlade& island);

// The display's incident slots as the island sees them.
class IncidentSlots {
 public:
  virtual ~IncidentSlots() = default;
  virtual bool HasFreeSlot() const = 0;
  // The set of running incidents changed; the display reads them again with CollectIncidents.
  virtual void RefreshIncidentSlots() = 0;
};

// Creates the event car a response team drives from source to site; the car's handle, or an
// empty handle when no car could be made.
class EventCarDispatch {
 public:
  virtual ~EventCarDispatch() = default;
  virtual util::Handle<VDAObject> SendEventCar(VDABuilding& source, VDABuilding& site) = 0;
};

// Sounds the incident plays by name; tests install a recorder, null restores the audio manager.
using IncidentSoundSink = void (*)(const std::string& name);
void SetIncidentSoundSink(IncidentSoundSink sink);

// Once per time unit: with a free slot, draws a record and strikes one applicable building at
// random. The started incident, or null.
VDABuildingEvent* StartRandomIncident(VDAGlade& island);
