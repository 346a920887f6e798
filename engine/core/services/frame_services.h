// What the window and the frame call in subsystems built above the core; each is absent until that subsystem sets it.
#pragma once

#include <functional>
#include <string>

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
  virtual bool RenderFrame() { return false; }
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
};

// The console's main script state, which runs script text for the engine.
class ConsoleService {
 public:
  virtual ~ConsoleService() = default;
  virtual void Run(const std::string& scriptText) = 0;
};

// The services set by the subsystems that provide them (not owned; cleared by them on shutdown).
struct FrameServices {
  static GraphicsService* graphics;
  static AudioService* audio;
  static GameFlowService* gameFlow;
  static ConsoleService* console;
};
