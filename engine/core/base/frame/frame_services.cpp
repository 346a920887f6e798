// The frame's services of one application and the registrations that keep them.
#include "engine/core/base/frame/frame_services.h"

// One pointer per kind, with the serial of the registration that set it: only that registration clears it.
struct ServiceRegistration::Slots {
  // An empty slot has a null service and serial 0.
  struct Slot {
    void* service = nullptr;
    uint64_t serial = 0;
  };
  // Indexed by Kind, whose values run from 0 to 3; a further kind needs a further element.
  Slot slot[4];
  // Starts at 1 because 0 marks an empty slot, and is shared by the kinds, so no two registrations
  // get the same serial.
  uint64_t nextSerial = 1;

  Slot& Of(Kind kind) { return slot[static_cast<int>(kind)]; }
  const Slot& Of(Kind kind) const { return slot[static_cast<int>(kind)]; }
};

ServiceRegistration& ServiceRegistration::operator=(ServiceRegistration&& other) noexcept {
  if (this != &other) {
    // The service held so far is unregistered while its slots, kind and serial are still known.
    Reset();
    slots_ = std::move(other.slots_);
    other.slots_.reset();
    kind_ = other.kind_;
    serial_ = other.serial_;
  }
  return *this;
}

void ServiceRegistration::Reset() {
  // Null once the FrameServices is gone or this registration was already reset; no slot is touched
  // then.
  if (std::shared_ptr<Slots> slots = slots_.lock()) {
    Slots::Slot& slot = slots->Of(kind_);
    // If A registers with serial 1 and B of the same kind with serial 2, the slot holds 2, so
    // resetting A leaves B in place.
    if (slot.serial == serial_) slot = Slots::Slot();
  }
  slots_.reset();
}

FrameServices::FrameServices() : slots_(std::make_shared<ServiceRegistration::Slots>()) {}

FrameServices::~FrameServices() = default;

ServiceRegistration FrameServices::Register(ServiceRegistration::Kind kind, void* service) {
  ServiceRegistration::Slots::Slot& slot = slots_->Of(kind);
  slot.service = service;
  // An older registration of this kind is not told; its serial just stops matching.
  slot.serial = slots_->nextSerial++;
  return ServiceRegistration(slots_, kind, slot.serial);
}

ServiceRegistration FrameServices::RegisterGraphics(GraphicsService& service) {
  return Register(ServiceRegistration::Kind::Graphics, &service);
}
ServiceRegistration FrameServices::RegisterAudio(AudioService& service) {
  return Register(ServiceRegistration::Kind::Audio, &service);
}
ServiceRegistration FrameServices::RegisterGameFlow(GameFlowService& service) {
  return Register(ServiceRegistration::Kind::GameFlow, &service);
}
ServiceRegistration FrameServices::RegisterConsole(ConsoleService& service) {
  return Register(ServiceRegistration::Kind::Console, &service);
}

GraphicsService* FrameServices::Graphics() const {
  // The cast from void* relies on RegisterGraphics storing a GraphicsService pointer under this
  // same kind; the other getters pair up likewise.
  return static_cast<GraphicsService*>(slots_->Of(ServiceRegistration::Kind::Graphics).service);
}
AudioService* FrameServices::Audio() const {
  return static_cast<AudioService*>(slots_->Of(ServiceRegistration::Kind::Audio).service);
}
GameFlowService* FrameServices::GameFlow() const {
  return static_cast<GameFlowService*>(slots_->Of(ServiceRegistration::Kind::GameFlow).service);
}
ConsoleService* FrameServices::Console() const {
  return static_cast<ConsoleService*>(slots_->Of(ServiceRegistration::Kind::Console).service);
}
