// Folders, locale, instance lock, clipboard and message boxes on Linux through SDL and POSIX.
#include "platform/sdl/system.h"

#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/x11_clipboard.h"

namespace platform {

void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number, which is this one: the ones below are open by now.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened > 2) ::close(opened);
  }
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  partial.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    partial.push_back(path[i]);
    if ((path[i] == '/' && i > 0) || i + 1 == path.size()) {
      if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AppDataFolder() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/Tamblex/";
  MakeFolders(folder);  // errors ignored: callers fail later on the files themselves
  return folder;
}

int LanguageIdFromLocaleName(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  struct Entry {
    const char* code;
    int id;
  };
  static const Entry kTable[] = {
      {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08},
      {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10},
      {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16},
      {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
      {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A},
  };
  for (const Entry& e : kTable)
    if (code == e.code) return e.id;
  return 0;
}

int UserInterfaceLanguageId() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && value[0]) return LanguageIdFromLocaleName(value);
  }
  return 0;
}

InstanceLock::~InstanceLock() { Release(); }

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no plain file";
}

}  // namespace

bool InstanceLock::Acquire(const std::string& path, std::string* error, bool* notAFile) {
  Release();
  if (notAFile) *notAFile = false;
  // Never through a link (a dangling one would have the file made wherever it points) and never
  // waiting on a pipe: only a plain file of the path's own is locked.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  std::string kind;
  if (fd < 0) {
    const int opened = errno;
    struct stat st {};
    if (opened == ELOOP) {
      kind = "a link";
    } else if ((opened == EISDIR || opened == ENXIO || opened == ENODEV) && ::lstat(path.c_str(), &st) == 0) {
      kind = KindOf(st.st_mode);
    } else {
      if (error) *error = std::string("cannot open ") + path + ": " + std::strerror(opened);
      return false;
    }
  } else {
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
      kind = known ? KindOf(st.st_mode) : std::string("no plain file");
      ::close(fd);
    }
  }
  if (!kind.empty()) {
    if (error) *error = kind;
    if (notAFile) *notAFile = true;
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = (errno == EWOULDBLOCK) ? std::string("held by another instance") : std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

namespace {

// SDL's own clipboard window once the game has copied: that selection is asked of SDL.
unsigned long g_ownClipboardWindow = 0;

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

}  // namespace

bool GetClipboardText(std::string& out) {
  out.clear();
  // SDL gives up on a text that another program sends in pieces, which programs do for large
  // ones: under X, those are read over a connection of our own.
  if (OnX11()) {
    const X11ClipboardResult result = ReadX11Clipboard(out, g_ownClipboardWindow);
    if (result == X11ClipboardResult::kText) return true;
    if (result == X11ClipboardResult::kEmpty) return false;
  }
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  out = text;
  SDL_free(text);
  return !out.empty();
}

bool SetClipboardText(const std::string& utf8) {
  if (SDL_SetClipboardText(utf8.c_str()) != 0) return false;
  if (OnX11()) {
    // SDL's claim is only sent when its connection is flushed, which pumping does.
    SDL_PumpEvents();
    g_ownClipboardWindow = X11ClipboardOwner();
  }
  return true;
}

bool IsHeadless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(x11 && x11[0]) && !(wayland && wayland[0]);
}

bool ShowMessageBox(const std::string& caption, const std::string& text, void* nativeWindow) {
  if (IsHeadless()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(),
                                  static_cast<SDL_Window*>(nativeWindow)) == 0;
}

unsigned int Ticks() { return SDL_GetTicks(); }
void Sleep(unsigned int milliseconds) { SDL_Delay(milliseconds); }

}  // namespace platform
