// GameScript: font definition files, the language, window modes, saving, quitting and the file dialogs.
#include "engine/core/app/game_script.h"

#include "engine/core/app/file_dialog.h"
#include "engine/core/app/game_app.h"
#include "engine/core/base/log/log.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/font/bitmap_font.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"

namespace {

// The current language sits in a function-local static, so it is constructed on first use and does
// not depend on the start-up order of other globals. The reference is writable: SetLocale assigns
// through it, and CharsetFor's callers read the result.
std::string& Language() {
  static std::string language;
  return language;
}

// Holds the replacement dialog, if one was set. An empty std::function tests false, which is how
// ShowDialog knows to fall back to the in-window chooser.
GameScript::DialogRunner& Runner() {
  static GameScript::DialogRunner runner;
  return runner;
}

// Dialog texts are cut to the sizes the dialogs have always had room for.
std::string Cut(const std::string& text, size_t room) { return text.size() > room ? text.substr(0, room) : text; }

// Common path of the four dialog methods. An empty extension or folder leaves the request's own
// default in place, and an empty title leaves the one picked from the save flag. Longer texts are
// cut to 31 characters for the extension and 255 for the title and folder.
std::string ShowDialog(bool save, const std::string& extension, const std::string& title, const std::string& folder) {
  FileDialogRequest request;
  request.save = save;
  request.title = save ? "Save Level" : "Load Level";
  if (!extension.empty()) request.extension = Cut(extension, 31);
  if (!title.empty()) request.title = Cut(title, 255);
  if (!folder.empty()) request.folder = Cut(folder, 255);
  if (Runner()) return Runner()(request);
  return FileChooser::Run(request, WindowHandler::Get());
}

}  // namespace

GameScript& GameScript::Get() {
  static GameScript script;
  return script;
}

void GameScript::SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

std::string GameScript::GetSaveFileEx(const std::string& extension, const std::string& title, const std::string& folder,
                                      const std::string&) {
  return ShowDialog(true, extension, title, folder);
}

std::string GameScript::GetOpenFileEx(const std::string& extension, const std::string& title, const std::string& folder,
                                      const std::string&) {
  return ShowDialog(false, extension, title, folder);
}

// The empty folder passed on here is not copied into the request, so the dialog starts from the
// request's default folder.
std::string GameScript::GetSaveFile(const std::string& extension, const std::string& title) {
  return GetSaveFileEx(extension, title, "", "");
}

std::string GameScript::GetOpenFile(const std::string& extension, const std::string& title) {
  return GetOpenFileEx(extension, title, "", "");
}

std::string GameScript::FormatCommaNumber(int32_t value) { return FormatIntWithSeparator(value, ',', 3); }

const std::string& GameScript::CurrentLanguage() { return Language(); }

// The match ignores case and needs the whole name: "Korean" gives charset 129 with 2 extra lines
// of spacing, while "english", an unknown name or an empty one gives 1 and 0.
GameScript::Charset GameScript::CharsetFor(const std::string& language) {
  struct Row {
    const char* language;
    int32_t charset;
  };
  static const Row kRows[] = {{"korean", 129}, {"chinese", 136}, {"taiwanese", 134}, {"japanese", 128}};
  for (const Row& row : kRows)
    if (EqualsIgnoreCase(language, row.language)) return Charset{row.charset, 2};
  return Charset{1, 0};
}

// With no application running, "english" becomes "localization/english.bin". A single dot is
// enough to make the text a path, so "custom.bin" comes back unchanged.
std::string GameScript::LanguagePath(const std::string& nameOrPath) {
  if (nameOrPath.find_first_of("/\\.") != std::string::npos) return nameOrPath;
  if (GameApp* app = GameApp::Get()) return app->GetStringTablePath(nameOrPath);
  return "localization/" + nameOrPath + ".bin";
}

void GameScript::SetLocale(const std::string& language) {
  Language() = language;
  // Images named with "###" resolve through the UI's language folder.
  if (ui::UIManager* ui = ui::UIManager::Existing()) ui->SetLanguageFolder(language);
}

// Re-initialises a font that exists, keeping its address valid for whoever holds it, and creates
// it otherwise. The charset comes from the language set at the time of the call, so SetLocale has
// to run before it.
void GameScript::ResizeFont(const std::string& name, const std::string& face, int32_t width, int32_t height,
                            int32_t weight) {
  const Charset cs = CharsetFor(Language());
  FontManager& fonts = FontManager::Instance();
  Font* font = fonts.Find(name);
  if (font) {
    font->Init(face, width, height, weight, cs.charset);
  } else {
    font = fonts.CreateFont(name, face, width, height, weight, cs.charset);
  }
  // Set on both paths: a font kept from a Korean set would otherwise carry its spacing of 2 into a
  // language that wants 0. Creation may yield null, hence the test.
  if (font) font->extraLineSpacing = cs.extraLineSpacing;
}

// Unlike ResizeFont, this ignores the current language: weight 700 and charset 0 are fixed, and
// the extra line spacing is left as the font manager made it.
void GameScript::CreateFont(const std::string& name, const std::string& face, int32_t width, int32_t height) {
  FontManager::Instance().CreateFont(name, face, width, height, 700, 0);
}

// The mask is stored on the font itself, so it affects every user of that font. An unknown name is
// ignored.
void GameScript::SetFontColorMask(const std::string& name, float r, float g, float b, float a) {
  if (Font* font = FontManager::Instance().Find(name)) {
    font->colorMask[0] = r;
    font->colorMask[1] = g;
    font->colorMask[2] = b;
    font->colorMask[3] = a;
  }
}

void GameScript::SetFontBorder(const std::string& name, bool on) {
  if (Font* font = FontManager::Instance().Find(name)) font->border = on;
}

// Rebuilds the fonts listed for a language in the script file's FONTS table. Everything that can
// fail is checked before SetLocale, so a missing file, table or language logs an error and leaves
// the present language and fonts as they were.
void GameScript::ResetFonts(const std::string& file, const std::string& language) {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), file)) {
    LOG_ERROR("Unable to load font data " << file << "!");
    return;
  }
  std::string key = language.empty() ? "default" : language;
  const luakit::Object fonts = script::GetGlobal(state.get(), "FONTS");
  if (!fonts.IsTable()) {
    LOG_ERROR("Unable to load font data " << file << ". No active FONTS object!");
    return;
  }
  luakit::Object set = script::GetField(fonts, key);
  const std::string mapTo = script::GetString(set, "MapTo", "");
  // A language can borrow another's font list through "MapTo". One step is followed: if the target
  // has a "MapTo" of its own, it is not read.
  if (!mapTo.empty()) {
    key = mapTo;
    set = script::GetField(fonts, key);
  }
  if (!set.IsTable()) {
    LOG_ERROR("Unable to load font data " << file << ". No active language " << key << "!");
    return;
  }
  // Must come before the loop, because ResizeFont picks charset and spacing from the current
  // language. It takes the requested name and not the mapped key, so a language borrowing
  // another's list still gets its own charset.
  SetLocale(language);
  FontManager& manager = FontManager::Instance();
  // The fonts the set names are deleted or re-made below, so the default font is let go first and
  // taken again by its name once the set stands: every language keeps one, and the debug prints
  // and the console never find themselves without it.
  // The name is taken from the set's own font, so a default pointer the set no longer holds is
  // never read.
  std::string defaultName;
  for (const auto& entry : manager)
    if (entry.second == manager.GetDefaultFont()) defaultName = entry.second->name;
  manager.SetDefaultFont(nullptr);
  const int count = set.GetCount();
  // Script arrays count from 1, so the last index is count itself.
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = set.GetByIndex(i);
    const std::string name = script::GetString(entry, "Name", "");
    const std::string bitmap = script::GetString(entry, "Bitmap", "");
    // Fonts are re-made in place where the kind stays, so texts that hold a font keep a
    // live one; only a font changing between bitmap and TrueType is replaced.
    Font* existing = manager.Find(name);
    // The cast of a null pointer gives null, so a font that does not exist yet counts as not
    // bitmap; the test for existing below keeps it out of the removal.
    const bool isBitmap = dynamic_cast<BitmapFont*>(existing) != nullptr;
    // True when the kinds differ: a TrueType font whose entry now names a bitmap, or a bitmap font
    // whose entry no longer does. After a removal, existing must not be used; both branches below
    // respect that, since the in-place one needs a bitmap font that stayed bitmap.
    if (existing && isBitmap != !bitmap.empty()) manager.Remove(name, true);
    if (!bitmap.empty()) {
      if (existing && isBitmap) {
        existing->SetParams(bitmap, 0, 0, 0, 0);
      } else {
        manager.LoadBitmapFont(name, bitmap);
      }
      // Bitmap entries end here, so their Face, Border, Width, Height, Weight and Color fields are
      // not read.
      continue;
    }
    const std::string face = script::GetString(entry, "Face", "");
    const bool border = script::GetBool(entry, "Border", false);
    const int32_t width = script::GetInt(entry, "Width", 0);
    const int32_t height = script::GetInt(entry, "Height", 20);
    const int32_t weight = script::GetInt(entry, "Weight", 500);
    const math::Vec4 colour = script::GetVec4(entry, "Color", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    // The font has to exist first: the border and colour setters look it up by name and do nothing
    // when it is not found.
    ResizeFont(name, face, width, height, weight);
    SetFontBorder(name, border);
    SetFontColorMask(name, colour.x, colour.y, colour.z, colour.w);
  }
  // Looked up again by name because the old pointer may belong to a font removed in the loop. If
  // there was no default before, none is set.
  if (!defaultName.empty()) manager.SetDefaultFont(manager.Find(defaultName));
  // Done last, so the widgets refresh against the finished fonts and the restored default.
  if (ui::UIManager* ui = ui::UIManager::Existing()) ui->RefreshFonts();
}

void GameScript::ForceRedraw() {
  // Called from a frame's own scripts this does nothing: the frame refuses to nest.
  if (GameApp* app = GameApp::Get()) app->Tick();
}

void GameScript::ForceSave() {
  GameApp* app = GameApp::Get();
  if (app && app->GetRMS()) app->GetRMS()->Save();
}

void GameScript::ToggleFilter() {
  if (Graphics* g = GetGraphics()) g->SetFiltering(!g->IsFiltering());
}

void GameScript::TakeScreenshot(const std::string& fileName, bool halfSize) {
  // The picture is written as the name with ".bmp" in the game folder, where the game's own
  // screenshots go; a script names nothing elsewhere.
  if (!script::MayWriteFromScript(fileName + ".bmp", "TakeScreenshot")) return;
  if (Graphics* g = GetGraphics()) g->RequestScreenshot(fileName, halfSize);
}

bool GameScript::IsFullscreenMode() {
  WindowHandler* handler = WindowHandler::Get();
  return handler && handler->fullscreen;
}

// The choice is also stored in the profile settings, and that happens even when there is no window
// handler to switch.
void GameScript::FullScreenMode() {
  if (WindowHandler* handler = WindowHandler::Get()) handler->SetFullscreen();
  GameApp* app = GameApp::Get();
  if (app && app->GetRMS()) app->GetRMS()->SetUseFullscreenEnabled(true);
}

void GameScript::WindowedMode() {
  WindowHandler* handler = WindowHandler::Get();
  if (handler) {
    int width = 0, height = 0, bits = 0;
    // The desktop size is read for the log lines alone; SetWindowed takes no size from here.
    handler->ReadDesktopMode(width, height, bits);
    const Graphics* g = GetGraphics();
    LOG_WARNING("current res: " << width << "x" << height);
    LOG_WARNING("handler res: " << handler->backBufferWidth << "x" << handler->backBufferHeight);
    LOG_WARNING("graputi res: " << (g ? g->ScreenWidth() : 0) << "x" << (g ? g->ScreenHeight() : 0));
    handler->SetWindowed();
  }
  GameApp* app = GameApp::Get();
  if (app && app->GetRMS()) app->GetRMS()->SetUseFullscreenEnabled(false);
}

// Saves first, while the application is still up, then leaves fullscreen before asking to quit.
// Without an application the window handler is told to quit directly.
void GameScript::HardQuitGame() {
  ForceSave();
  WindowHandler* handler = WindowHandler::Get();
  // Calls the handler and not WindowedMode, which would store "windowed" in the settings and lose
  // the player's fullscreen choice for the next start.
  if (handler && handler->fullscreen) handler->SetWindowed();
  if (GameApp* app = GameApp::Get()) {
    app->RequestQuit();
  } else if (handler) {
    handler->Quit();
  }
}

// Replaces the string table and refreshes the texts on screen. It does not call SetLocale, so
// CurrentLanguage, the font charset and the UI's language folder stay as they were. On failure it
// returns before the refresh.
bool GameScript::LoadLanguage(const std::string& nameOrPath) {
  if (!lang::StrMan::Instance().LoadLanguageFile(LanguagePath(nameOrPath))) return false;
  if (ui::UIManager* ui = ui::UIManager::Existing()) ui->RefreshTexts();
  return true;
}

// Returns the name it tried, whether or not the file loaded, so a caller that needs to know about
// success must use LoadLanguage.
std::string GameScript::LoadDefaultLanguage() {
  GameApp* app = GameApp::Get();
  const std::string name = app ? app->GetDefaultLanguage() : std::string("english");
  LoadLanguage(name);
  return name;
}
