// GameScript: the engine's own script interface, the class "Script" with its file dialogs and
// the engine globals for fonts, language, window mode, screenshots, saving and quitting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace luakit {
class State;
}

struct FileDialogRequest;

class GameScript {
 public:
  // Character set and extra line spacing of the fonts built for a language.
  struct Charset {
    int32_t charset = 1;
    int32_t extraLineSpacing = 0;
  };

  // The application's object behind "Script"; it holds nothing.
  static GameScript& Get();

  // Registers "Script", the value classes and the globals, then the profile store's, the
  // directory listings', the user interface's, the audio's and the archive's script interfaces.
  static void RegisterScript(luakit::State* state);

  // File dialogs: the path chosen, "" when cancelled. The fourth text is not read.
  std::string GetSaveFileEx(const std::string& extension, const std::string& title, const std::string& folder,
                            const std::string& unused);
  std::string GetOpenFileEx(const std::string& extension, const std::string& title, const std::string& folder,
                            const std::string& unused);
  std::string GetSaveFile(const std::string& extension, const std::string& title);
  std::string GetOpenFile(const std::string& extension, const std::string& title);

  // Shows a dialog and answers with the chosen path; the default is the in-window chooser.
  // Tests replace it; null restores the default.
  using DialogRunner = std::function<std::string(const FileDialogRequest&)>;
  static void SetDialogRunner(DialogRunner runner);

  // The globals.
  static std::string FormatCommaNumber(int32_t value);
  static void ResetFonts(const std::string& file, const std::string& language);
  static void SetLocale(const std::string& language);
  static void ForceRedraw();
  static void ForceSave();
  static void ToggleFilter();
  static void TakeScreenshot(const std::string& fileName, bool halfSize);
  static void SetFontColorMask(const std::string& name, float r, float g, float b, float a);
  static void SetFontBorder(const std::string& name, bool on);
  static void ResizeFont(const std::string& name, const std::string& face, int32_t width, int32_t height,
                         int32_t weight);
  static void CreateFont(const std::string& name, const std::string& face, int32_t width, int32_t height);
  static bool IsFullscreenMode();
  static void WindowedMode();
  static void FullScreenMode();
  static void HardQuitGame();
  static std::string LoadDefaultLanguage();
  static bool LoadLanguage(const std::string& nameOrPath);

  // The language set by SetLocale (empty at start).
  static const std::string& CurrentLanguage();
  static Charset CharsetFor(const std::string& language);
  // A text without '/', '\' or '.' is a language name and gives its string table's path;
  // anything else is a path already.
  static std::string LanguagePath(const std::string& nameOrPath);
};

