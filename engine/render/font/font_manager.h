// FontManager: the process-wide set of fonts by name, the TrueType face registration and the debug print queue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/render/font/font.h"

class FontManager : public num::NamedSet<Font> {
 public:
  struct PrintEntry {
    std::string text;
    math::Vec2 position;   // screen fractions
    Font* font = nullptr;  // null: the default font
    uint32_t fontKey = 0;  // the font's name key, checked again before drawing
    uint32_t color = 0xFFFFFFFFu;
  };

  // Prints beyond this many in one frame are dropped (the queue is also kept
  // while no font exists).
  static constexpr size_t kMaxPrints = 512;
  // A printed text is cut to this many bytes.
  static constexpr size_t kPrintBufferSize = 1024;

  static FontManager& Instance();

  // A free-standing manager (tests); the engine uses Instance().
  FontManager();
  ~FontManager() override;

  // Forgets the default font, deletes every font, then unregisters the faces of "fonts/*.ttf".
  void UnregisterTTFs();
  // Registers every "fonts/*.ttf" on disk and the face names of "fonts/faces.lua", then
  // makes the font "Default" of the face (no default font when the face is empty).
  void Init(const std::string& face, int32_t width, int32_t height);
  // Null when name or face is empty or the height is not positive; an existing font of
  // that name is returned unchanged. The manager keeps every font it makes (until
  // UnregisterTTFs or its end): the pointers these two give are not the caller's.
  Font* CreateFont(const std::string& name, const std::string& face, int32_t width, int32_t height, int32_t weight,
                   int32_t charset);
  // The font of that name, or a new bitmap font loaded from the file (registered even
  // when loading failed).
  Font* LoadBitmapFont(const std::string& name, const std::string& file);

  void Print(const math::Vec2& position, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void PrintWithFont(Font* font, const math::Vec2& position, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  void PrintCentered(const math::Vec2& position, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void PrintCenteredWithFont(Font* font, const math::Vec2& position, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // Draws and empties the queue; once per rendered frame, after the scene.
  void DrawPrints();

  Font* GetDefaultFont() const { return defaultFont_; }
  void SetDefaultFont(Font* font) { defaultFont_ = font; }
  const std::vector<PrintEntry>& Prints() const { return prints_; }

  uint32_t printColor = 0xFFFFFFFFu;

 private:
  void Queue(Font* font, const math::Vec2& position, bool centered, const char* format, va_list args)
      __attribute__((format(printf, 5, 0)));
  void LoadFaceTable();

  Font* defaultFont_ = nullptr;
  std::vector<PrintEntry> prints_;
  std::vector<std::string> registeredFiles_;
  bool warnedFullQueue_ = false;
};
