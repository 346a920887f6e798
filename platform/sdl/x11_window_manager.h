// Whether anyone on the X display answers a window's requests to the window manager.
#pragma once

namespace platform {

// True when the SDL window lies on an X display where no window manager runs (none has set the
// root window's _NET_SUPPORTING_WM_CHECK, as SDL itself checks): a request such as full screen
// is then never carried out. False on any other video driver.
bool X11WithoutWindowManager(void* sdlWindow);

}  // namespace platform
