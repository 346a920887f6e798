// A keyboard and mouse listener that writes each event it gets as one line of text.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"

namespace input_test {

// Turns input callbacks into text, so that a test can compare a whole event sequence with one list
// of strings. The overrides format their arguments and pass the line to Add, which stores it and
// then runs the one-time callback if one is set. Take hands over the stored lines and empties the
// log, so the next check sees only newer events. Positions are printed with four decimals to keep
// expected strings exact.
inline std::string Pos(const math::Vec2& p) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f,%.4f", p.x, p.y);
  return text;
}

class Recorder : public input::KeyboardListener, public input::MouseListener {
 public:
  explicit Recorder(std::string name = "") : name_(std::move(name)) {}
  std::vector<std::string> log;
  // Runs inside the next event this recorder gets, once.
  std::function<void()> onNextEvent;

  void OnKeyDown(const input::KeyInfo& k) override { Add("down " + std::to_string(k.code) + Changed(k.changed)); }
  void OnKeyUp(const input::KeyInfo& k) override { Add("up " + std::to_string(k.code) + Changed(k.changed)); }
  void OnChar(uint32_t c) override { Add("char " + std::to_string(c)); }
  void OnKeyHeld(const input::KeyInfo& k) override { Add("held " + std::to_string(k.code)); }

  void OnButtonDown(const input::MouseButton& b, const math::Vec2& p) override {
    Add("bdown " + std::to_string(b.button) + Changed(b.changed) + " " + Pos(p));
  }
  void OnButtonUp(const input::MouseButton& b, const math::Vec2& p) override {
    Add("bup " + std::to_string(b.button) + Changed(b.changed) + " " + Pos(p));
  }
  void OnButtonHeld(const input::MouseButton& b, const math::Vec2&) override {
    Add("bheld " + std::to_string(b.button));
  }
  void OnWheel(int d, const math::Vec2&) override { Add("wheel " + std::to_string(d)); }
  void OnHover(const math::Vec2& p) override { Add("hover " + Pos(p)); }
  void OnMove(const math::Vec2& a, const math::Vec2& b) override { Add("move " + Pos(a) + " " + Pos(b)); }
  void OnDrag(const math::Vec2& s, const math::Vec2& p) override { Add("drag " + Pos(s) + " " + Pos(p)); }
  void OnDrop(const math::Vec2& s, const math::Vec2& p) override { Add("drop " + Pos(s) + " " + Pos(p)); }
  void OnEnter(const math::Vec2&) override { Add("enter"); }
  void OnLeave(const math::Vec2&) override { Add("leave"); }

  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

 private:
  static std::string Changed(bool c) { return c ? " changed" : ""; }
  void Add(const std::string& line) {
    log.push_back(name_.empty() ? line : name_ + ": " + line);
    if (onNextEvent) {
      // Moved to a local and cleared before the call, because the callback may destroy this
      // recorder or cause another event. The local keeps the function alive, a nested event finds
      // nothing to run, and no member is touched after the call.
      auto fn = std::move(onNextEvent);
      onNextEvent = nullptr;
      fn();
    }
  }
  std::string name_;
};

}  // namespace input_test
