// Looking for a window manager on the window's X display, through the connection SDL holds.
#include "platform/sdl/x11_window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

// Asks the X server, over SDL's connection, for the root window's _NET_SUPPORTING_WM_CHECK
// property and takes a single value of type WINDOW as proof of a window manager. The atom is
// looked up without creating it, so None means nobody on this display ever used the name, and the
// read is skipped.
bool X11WithoutWindowManager(void* sdlWindow) {
  if (!sdlWindow) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return !found;
}

}  // namespace platform
