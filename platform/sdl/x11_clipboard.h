// The X CLIPBOARD selection read over a connection of our own, for the x11 video driver.
#pragma once

#include <string>

namespace platform {

enum class X11ClipboardResult { kText, kEmpty, kOwnedHere, kNoDisplay, kFailed };

// The selection as UTF-8 text, also when its owner sends it in pieces. A selection that this
// process's SDL owns would not be answered while we wait: when its owner is ownWindow, nothing is
// asked and kOwnedHere comes back.
X11ClipboardResult ReadX11Clipboard(std::string& out, unsigned long ownWindow);
// The window that owns the selection now, 0 for none.
unsigned long X11ClipboardOwner();

}  // namespace platform
