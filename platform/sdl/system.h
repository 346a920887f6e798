// Desktop services the engine needs from the system: folders, language, one instance, clipboard, message boxes.
#pragma once

#include <string>

namespace platform {

// Opens /dev/null on each of standard input, output and error that the process was started
// without (a launcher that closed them). Otherwise the next files opened take those numbers: the
// instance lock or the log would then receive every line meant for stderr, and a profile store
// being written could receive a library's message.
void OpenMissingStandardStreams();

// The user's application-data folder for the maker: $XDG_DATA_HOME (or
// ~/.local/share when unset or not absolute) + "/Tamblex/", created when missing.
// Empty when no home folder is known. The folder ends with '/'.
std::string AppDataFolder();

// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// The primary language identifier (Windows numbering: 7 German, 9 English, ...)
// of the user-interface language, from LC_ALL, LC_MESSAGES or LANG; 0 when unknown.
int UserInterfaceLanguageId();

// The identifier for one locale name such as "de_DE.UTF-8" or "pt_BR"; 0 when unknown.
int LanguageIdFromLocaleName(const std::string& locale);

// Holds an exclusive lock on a file while it lives, so that a second copy of
// the program (which would share the profile store) can tell it is not alone.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another holder has the lock, or the file cannot be opened
  // (error then says why). Only a plain file of the path's own is opened: when a link (even a
  // dangling one), a pipe, a folder or a device stands there, nothing is opened or made through
  // it, notAFile is set and error names what it is ("a link").
  bool Acquire(const std::string& path, std::string* error, bool* notAFile = nullptr);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Clipboard text, UTF-8. Get returns false when there is none.
bool GetClipboardText(std::string& out);
bool SetClipboardText(const std::string& utf8);

// True when no one can see a window: the offscreen or dummy video driver, or
// no display server at all.
bool IsHeadless();

// Shows a blocking message box over the window (opaque SDL window, may be null).
// Returns false without showing anything when headless or when it cannot be shown.
bool ShowMessageBox(const std::string& caption, const std::string& text, void* nativeWindow);

// Milliseconds since SDL started, and a sleep of the calling thread.
unsigned int Ticks();
void Sleep(unsigned int milliseconds);

}  // namespace platform
