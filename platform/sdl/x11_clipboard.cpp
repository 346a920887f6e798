// Reading the X CLIPBOARD selection ourselves. SDL 2.26 gives up on a selection that its owner
// sends in pieces (the INCR protocol), which owners do for large texts; this reader follows it.
#include "platform/sdl/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace platform {
namespace {

// An owner that stops answering must not hang the paste: each step gets this long.
constexpr std::chrono::milliseconds kStepTimeout(2000);
// Larger texts are refused rather than held: no field takes anywhere near this much.
constexpr size_t kMaxBytes = 64u << 20;

class Connection {
 public:
  Connection() : display_(XOpenDisplay(nullptr)) {}
  ~Connection() {
    if (!display_) return;
    if (window_ != 0) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  // A window of our own receives the text, so no event of the game's window is taken.
  Window window() {
    if (window_ == 0) {
      window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
      XSelectInput(display_, window_, PropertyChangeMask);
    }
    return window_;
  }

  // The next event of the given type for our window, or false once the step has timed out.
  bool Wait(int type, XEvent& event) {
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    for (;;) {
      if (XCheckTypedWindowEvent(display_, window_, type, &event)) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

 private:
  Display* display_;
  Window window_ = 0;
};

// The whole property, deleted once read (which asks an INCR owner for its next piece).
bool TakeProperty(Display* display, Window window, Atom property, Atom& type, std::string& bytes) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, static_cast<long>(kMaxBytes / 4), True, AnyPropertyType,
                         &type, &format, &count, &after, &data) != Success)
    return false;
  const bool whole = after == 0;
  if (data && whole && format == 8) bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return whole;
}

}  // namespace

unsigned long X11ClipboardOwner() {
  Connection connection;
  Display* display = connection.display();
  return display ? XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) : 0;
}

X11ClipboardResult ReadX11Clipboard(std::string& out, unsigned long ownWindow) {
  out.clear();
  Connection connection;
  Display* display = connection.display();
  if (!display) return X11ClipboardResult::kNoDisplay;
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  const Atom target = XInternAtom(display, "VELANDRA_PASTE", False);
  const Window owner = XGetSelectionOwner(display, clipboard);
  if (owner == None) return X11ClipboardResult::kEmpty;
  if (owner == ownWindow) return X11ClipboardResult::kOwnedHere;

  const Window window = connection.window();
  XConvertSelection(display, clipboard, utf8, target, window, CurrentTime);
  XFlush(display);
  XEvent event;
  if (!connection.Wait(SelectionNotify, event)) return X11ClipboardResult::kFailed;
  // The owner has no text to give.
  if (event.xselection.property == None) return X11ClipboardResult::kEmpty;

  Atom type = None;
  std::string piece;
  if (!TakeProperty(display, window, target, type, piece)) return X11ClipboardResult::kFailed;
  if (type != incr) {
    out = std::move(piece);
    return out.empty() ? X11ClipboardResult::kEmpty : X11ClipboardResult::kText;
  }
  // In pieces: each new value of the property is the next one, an empty one ends the text.
  XFlush(display);
  for (;;) {
    if (!connection.Wait(PropertyNotify, event)) {
      out.clear();
      return X11ClipboardResult::kFailed;
    }
    if (event.xproperty.atom != target || event.xproperty.state != PropertyNewValue) continue;
    if (!TakeProperty(display, window, target, type, piece)) {
      out.clear();
      return X11ClipboardResult::kFailed;
    }
    XFlush(display);
    // The note of the INCR value itself, read and deleted above, comes first: nothing is there now.
    if (type == None) continue;
    if (piece.empty()) break;
    if (out.size() + piece.size() > kMaxBytes) {
      out.clear();
      return X11ClipboardResult::kFailed;
    }
    out += piece;
  }
  return out.empty() ? X11ClipboardResult::kEmpty : X11ClipboardResult::kText;
}

}  // namespace platform
