// FontManager: the process-wide set of fonts by name, the TrueType face registration and the debug print queue.
#include "engine/render/font/font_manager.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "engine/core/base/log/log.h"
#include "engine/render/font/bitmap_font.h"
#include "engine/render/graphics.h"
#include "engine/script/file_list.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "platform/font/font_face.h"

namespace {
// Keeps named fonts and a queue of debug text. Init registers the font files and face names first
// and then makes the default font, since creating a font may need those faces. The Print calls
// format their text at once and store it with its position, font and colour, and DrawPrints later
// draws the queue and empties it. The queue and the default font hold plain pointers into the set,
// so UnregisterTTFs drops both before it deletes the fonts.
constexpr const char* kTtfPattern = "fonts/*.ttf";
constexpr const char* kFaceTable = "fonts/faces.lua";
}  // namespace

FontManager& FontManager::Instance() {
  static FontManager manager;
  return manager;
}

FontManager::FontManager() : num::NamedSet<Font>(true, true) {
  // The registry must outlive the manager, whose destructor unregisters faces
  // from it: statics made first are destroyed last.
  platform::font::FaceRegistry::Instance();
}

FontManager::~FontManager() { UnregisterTTFs(); }

// Pointers to fonts go before the fonts, and the fonts go before the faces they were made from.
// The destructor runs this too, and a second call finds empty lists.
void FontManager::UnregisterTTFs() {
  defaultFont_ = nullptr;
  prints_.clear();
  Clear();
  auto& registry = platform::font::FaceRegistry::Instance();
  for (const std::string& path : registeredFiles_) registry.RemoveFontFile(path);
  registeredFiles_.clear();
  registry.ClearAliases();
}

// A missing file or FACES table costs only the aliases and links: it is logged, and Init carries
// on with the font files it has registered.
void FontManager::LoadFaceTable() {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), kFaceTable)) {
    LOG_WARNING("Unable to load font face table " << kFaceTable);
    return;
  }
  luakit::Object faces = script::GetGlobal(state.get(), "FACES");
  if (!faces.IsTable()) {
    LOG_WARNING("Font face table " << kFaceTable << " has no FACES table");
    return;
  }
  auto& registry = platform::font::FaceRegistry::Instance();
  faces.ForEach([&](const luakit::Object& key, const luakit::Object& value) {
    if (key.IsString() && value.IsString()) registry.SetAlias(key.GetString(), value.GetString());
    return true;
  });
  // LINKS (optional): a family's linked families, one name or a list of names.
  luakit::Object links = script::GetGlobal(state.get(), "LINKS");
  if (!links.IsTable()) return;
  links.ForEach([&](const luakit::Object& key, const luakit::Object& value) {
    if (!key.IsString()) return true;
    std::vector<std::string> linked;
    if (value.IsString()) {
      linked.push_back(value.GetString());
    } else if (value.IsTable()) {
      value.ForEach([&](const luakit::Object&, const luakit::Object& name) {
        if (name.IsString()) linked.push_back(name.GetString());
        return true;
      });
    }
    // A value that is neither a string nor a table still gets here, with an empty list; entries of
    // a list that aren't strings are left out.
    registry.SetLinks(key.GetString(), linked);
    return true;
  });
}

void FontManager::Init(const std::string& face, int32_t width, int32_t height) {
  script::FileList list;
  list.Build(kTtfPattern);
  auto& registry = platform::font::FaceRegistry::Instance();
  for (int32_t i = 0; i < list.GetFileC(); ++i) {
    if (list.IsDirectory(i)) continue;
    const std::string path = list.GetFileName(i);
    std::string error;
    // One bad file doesn't stop the rest. Only paths that registered are remembered, so
    // UnregisterTTFs removes just what was added here.
    if (registry.AddFontFile(path, error))
      registeredFiles_.push_back(path);
    else
      LOG_ERROR("Unable to register font file " << path << ": " << error);
  }
  LoadFaceTable();
  if (face.empty()) {
    defaultFont_ = nullptr;
    return;
  }
  // A "Default" font already in the set is taken as it is, so a later Init with another face or
  // size doesn't change it. Without graphics and without such a font the default stays null.
  Font* font = Find("Default");
  if (!font && g_graphics) {
    if (std::unique_ptr<Font> made = g_graphics->CreateFont("Default")) {
      made->Init(face, width, height, 500, 0);
      font = made.get();
      Add("Default", made.release());
    }
  }
  defaultFont_ = font;
}

Font* FontManager::CreateFont(const std::string& name, const std::string& face, int32_t width, int32_t height,
                              int32_t weight, int32_t charset) {
  if (name.empty() || face.empty()) return nullptr;
  // The name is looked up before the height is checked, so an existing font comes back even for a
  // height of 0, whatever face or size is asked for.
  if (Font* existing = Find(name)) return existing;
  if (height <= 0) {
    LOG_ERROR("Unable to create font " << name << ": height " << height << " is not positive");
    return nullptr;
  }
  if (!g_graphics) return nullptr;
  std::unique_ptr<Font> font = g_graphics->CreateFont(name);
  if (!font) return nullptr;
  font->Init(face, width, height, weight, charset);
  // The raw pointer is taken before release() empties the unique_ptr; from then on the set holds
  // the font.
  Font* kept = font.get();
  Add(name, font.release());
  return kept;
}

Font* FontManager::LoadBitmapFont(const std::string& name, const std::string& file) {
  if (Font* existing = Find(name)) return existing;
  auto font = std::make_unique<BitmapFont>(name);
  // The file name travels in the face parameter. The result isn't looked at, so a later call with
  // this name returns the same font and doesn't try the file again.
  font->SetParams(file, 0, 0, 0, 0);
  Font* kept = font.get();
  Add(name, font.release());
  return kept;
}

// The shared end of the four Print calls; each of them starts and ends its own va_list. The 513th
// text in a frame is dropped, with one warning until DrawPrints resets the flag.
void FontManager::Queue(Font* font, const math::Vec2& position, bool centered, const char* format, va_list args) {
  if (prints_.size() >= kMaxPrints) {
    if (!warnedFullQueue_) {
      LOG_WARNING("Too many debug prints (" << kMaxPrints << "); the rest are dropped");
      warnedFullQueue_ = true;
    }
    return;
  }
  char buffer[kPrintBufferSize];
  buffer[0] = '\0';
  const int n = format ? std::vsnprintf(buffer, sizeof(buffer), format, args) : 0;
  PrintEntry entry;
  // vsnprintf returns the length the whole text would have had, not what fitted: a text of 2000
  // bytes gives 2000 and is cut to the 1023 in the buffer. A negative result, or a null format,
  // gives an empty text.
  entry.text.assign(buffer, n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof(buffer) - 1));
  entry.position = position;
  entry.font = font;
  if (font) entry.fontKey = KeyOf(font->name);
  entry.color = printColor;
  // Centring is worked out now, with the font known at this moment. With a width of 0.2, a centre
  // x of 0.5 becomes a left edge of 0.4. If there is no font at all, the position is kept as given
  // and becomes the top-left corner.
  if (centered) {
    Font* measuring = font ? font : defaultFont_;
    if (measuring) {
      math::Vec2 offset, size;
      measuring->Measure(entry.text, math::Vec2(1.0f, 1.0f), offset, size, 64);
      entry.position = math::Vec2(position.x - size.x * 0.5f, position.y - size.y * 0.5f);
    }
  }
  prints_.push_back(std::move(entry));
}

void FontManager::Print(const math::Vec2& position, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Queue(nullptr, position, false, format, args);
  va_end(args);
}

void FontManager::PrintWithFont(Font* font, const math::Vec2& position, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Queue(font, position, false, format, args);
  va_end(args);
}

void FontManager::PrintCentered(const math::Vec2& position, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Queue(nullptr, position, true, format, args);
  va_end(args);
}

void FontManager::PrintCenteredWithFont(Font* font, const math::Vec2& position, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Queue(font, position, true, format, args);
  va_end(args);
}

void FontManager::DrawPrints() {
  if (!defaultFont_) {
    LOG_WARNING("Invalid default font!");
    // With no font at all the queue is kept for a later call; kMaxPrints is what stops it growing
    // meanwhile.
    if (Empty()) {
      LOG_WARNING("No valid fonts!!");
      return;
    }
    defaultFont_ = Find("SmallFont");
    if (!defaultFont_) defaultFont_ = begin()->second;
  }
  for (const PrintEntry& entry : prints_) {
    // A font deleted since the print was queued falls back to the default font.
    Font* font = entry.font && FindKey(entry.fontKey) == entry.font ? entry.font : defaultFont_;
    font->Draw(entry.text, entry.position, math::Vec2(1.0f, 1.0f), 0, entry.color);
  }
  prints_.clear();
  warnedFullQueue_ = false;
  // The colour is copied into an entry when it is queued, so this reset affects only the prints of
  // the next frame, which start out white.
  printColor = 0xFFFFFFFFu;
}
