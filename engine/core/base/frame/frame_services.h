// What the window and the frame call in subsystems built above the core; each is absent until it is registered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class WindowHandler;

// The renderer: created on the window, told when the device goes and comes back.
class GraphicsService {
 public:
  virtual ~GraphicsService() = default;
  // Creates the device on the handler's window; false when no device can be made.
  virtual bool InitGraphics(WindowHandler& handler) = 0;
  virtual void OnDeviceLost() = 0;
  virtual bool ResetDevice(int backBufferWidth, int backBufferHeight, bool windowed) = 0;
  // Draws a frame of nothing but the debug queues, for as long as no game flow renders.
  virtual bool RenderFrame() = 0;
  // Deletes the renderer and its device; nothing drawn on it may be used afterwards.
  virtual void Shutdown() = 0;
};

// Objects holding device resources of their own (fonts, the UI's movie driver and panels).
// Told in registration order when the device goes, in reverse order when it is back.
class DeviceObjectListener {
 public:
  virtual ~DeviceObjectListener() = default;
  virtual void OnDeviceLost() = 0;
  virtual void OnDeviceReset() = 0;
};

class AudioService {
 public:
  virtual ~AudioService() = default;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

// The game flow: the frame's update, focus changes of the current state, the quit question.
class GameFlowService {
 public:
  virtual ~GameFlowService() = default;
  // One frame: the state or transition update, the input managers' updates, rendering,
  // delayed scripts and the pending state.
  virtual void Update() = 0;
  virtual void OnFocusGained() = 0;
  virtual void OnFocusLost() = 0;
  virtual void SetActivationTime(float totalTime) = 0;
  // Shows the Yes/No question "QUIT_YESNO" with onYes as its Yes action; false when it cannot be shown.
  virtual bool ShowQuitQuestion(std::function<void()> onYes) = 0;
  // Leaves the current state and deletes every state.
  virtual void Shutdown() = 0;
  // What the application's settings and profile handlers ask of the popups and screens; each is
  // false when the flow has no such popup or state.
  virtual bool ShowPopup(const std::string& name) = 0;
  virtual bool HidePopup(const std::string& name) = 0;
  // Fills and opens the popup "Prompt" (title key, text key, button key).
  virtual bool ShowPrompt(const std::string& title, const std::string& text, const std::string& button) = 0;
  // A screen transition to the named state.
  virtual bool GoState(const std::string& name) = 0;
};

// The console's main script state, which runs script text for the engine.
class ConsoleService {
 public:
  virtual ~ConsoleService() = default;
  virtual void Run(const std::string& scriptText) = 0;
};

class FrameServices;

// Keeps one service registered with a FrameServices; unregisters it when destroyed or reset. Move-only.
// It may outlive the FrameServices it came from: then it has nothing left to do.
class ServiceRegistration {
 public:
  ServiceRegistration() = default;
  ~ServiceRegistration() { Reset(); }
  ServiceRegistration(ServiceRegistration&& other) noexcept { *this = std::move(other); }
  ServiceRegistration& operator=(ServiceRegistration&& other) noexcept;
  ServiceRegistration(const ServiceRegistration&) = delete;
  ServiceRegistration& operator=(const ServiceRegistration&) = delete;

  // Unregisters the service unless a later registration took its place; nothing when already done.
  void Reset();

 private:
  friend class FrameServices;
  struct Slots;
  enum class Kind : uint8_t { Graphics, Audio, GameFlow, Console };
  ServiceRegistration(const std::shared_ptr<Slots>& slots, Kind kind, uint64_t serial)
      : slots_(slots), kind_(kind), serial_(serial) {}

  std::weak_ptr<Slots> slots_;
  Kind kind_ = Kind::Graphics;
  uint64_t serial_ = 0;
};

// The services of one application, which the window handler and the application object call. The
// application owns it; each subsystem's service is registered by whoever starts that subsystem, and stays
// until its registration goes. Registering a service of a kind that already has one replaces it.
class FrameServices {
 public:
  FrameServices();
  ~FrameServices();
  FrameServices(const FrameServices&) = delete;
  FrameServices& operator=(const FrameServices&) = delete;

  [[nodiscard]] ServiceRegistration RegisterGraphics(GraphicsService& service);
  [[nodiscard]] ServiceRegistration RegisterAudio(AudioService& service);
  [[nodiscard]] ServiceRegistration RegisterGameFlow(GameFlowService& service);
  [[nodiscard]] ServiceRegistration RegisterConsole(ConsoleService& service);

  // Null while none is registered.
  GraphicsService* Graphics() const;
  AudioService* Audio() const;
  GameFlowService* GameFlow() const;
  ConsoleService* Console() const;

 private:
  ServiceRegistration Register(ServiceRegistration::Kind kind, void* service);

  std::shared_ptr<ServiceRegistration::Slots> slots_;
};
