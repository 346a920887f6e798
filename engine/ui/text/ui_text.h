// ui::UIText: the text of a widget: localised, laid out in the widget's box,
// drawn, and, when editable, typed into with a caret and a selection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/sprites/ui_sprite.h"

class Font;

namespace audio {
class Audio;
}

namespace ui {

// Widget events a text fires on its owner.
constexpr int32_t kEventTextEnter = 18;
constexpr int32_t kEventTextInput = 19;

// What a text asks of the widget it belongs to.
class UITextOwner {
 public:
  virtual ~UITextOwner() = default;
  virtual bool HitTest(const math::Vec2& point) = 0;
  // True while animation scripts are queued on the widget.
  virtual bool HasMovers() const = 0;
  // Runs the widget's handler and script for the event; true when either ran. It may ask for the
  // widget to be deleted, which happens later, at the UI manager's safe point.
  virtual bool FireEvent(int32_t event) = 0;
};

class UIText;
// What the UI keeps for a text it does not own (the edit text, registered text elements): it
// resolves to null once the text has gone, so no text tells anyone of its going.
using TextHandle = util::Handle<UIText>;
// The text, or null when it has gone (or the handle is empty).
UIText* ResolveText(TextHandle handle);

class UIText {
 public:
  // Font alignment flags: the base, and what measuring for layout uses.
  static constexpr uint32_t kAlignBase = 0x440;
  static constexpr uint32_t kMeasureFlags = 64;
  static constexpr int32_t kDefaultMaxLength = 256;

  using CharFilter = std::function<bool(char16_t)>;

  UIText();
  ~UIText();
  // Copies take every field but the caret image (loaded again on first draw), the owner and
  // the handle: a copy is a text of its own.
  UIText(const UIText& other);
  UIText& operator=(const UIText& other);

  // The text that takes typed input and draws its caret: the UI manager's edit text.
  static UIText* GetEditText();
  // Where the key sound goes; null plays nothing.
  static void SetAudio(audio::Audio* player);

  TextHandle GetHandle() const { return handle_; }
  void SetOwner(UITextOwner* owner) { owner_ = owner; }
  UITextOwner* GetOwner() const { return owner_; }

  void SetLayoutRect(const math::Vec2& position, const math::Vec2& size);
  void SetFont(const std::string& name);
  Font* GetFont() const { return font; }
  void SetText(std::u16string_view text);
  void AppendText(std::u16string_view text);
  void Refresh();
  void Align();
  bool Draw();
  bool HitTest(const math::Vec2& point);
  void SelectAll();
  void PlaceCaret(const math::Vec2& point);
  void DragSelect(const math::Vec2& pressPoint, const math::Vec2& point);
  // Typed input and edit keys, sent by the UI manager while this is its edit text.
  void OnChar(uint32_t code);
  void OnKey(int32_t keyCode);
  void TrimSpaces();

  // The index of the character under a point (0 left of the text, the length right of it).
  int32_t CaretIndex(const math::Vec2& point);
  // Lays out the caret bar or selection box for the current selection.
  void LayoutCaret();
  // Cuts the end of the shown text until it fits the box; true when something was cut.
  bool FitInput();
  // The alignment flags given to the font for drawing and aligned measuring.
  uint32_t AlignFlags() const;

  static const char* HAlignName(int32_t value);
  static int32_t HAlignFromName(std::string_view name);
  static const char* VAlignName(int32_t value);
  static int32_t VAlignFromName(std::string_view name);

  math::Vec2 origin;
  math::Vec2 textSize;
  math::Vec2 border{0.005f, 0.005f};
  int32_t vAlign = 0;  // 0 centre, 1 top, 2 bottom
  int32_t hAlign = 0;  // 0 centre, 1 left, 2 right
  math::Vec2 rectPos;
  math::Vec2 innerBox;
  std::u16string shownText;
  std::u16string sourceText;
  std::string fontName;
  Font* font = nullptr;
  uint32_t color = 0xFFFFFFFFu;
  int32_t selStart = 0;
  int32_t selEnd = 0;
  int32_t layoutStart = -1;
  int32_t layoutEnd = -1;
  int32_t maxLength = kDefaultMaxLength;
  math::Vec2 caretSize;
  math::Vec2 caretOffset;
  bool editable = false;
  bool multiLine = false;
  bool wordFilter = false;
  bool underline = false;
  bool password = false;
  // Shown exactly as given: text from outside (a server, a player) is never taken for a string
  // key or a text variable.
  bool literal = false;
  CharFilter charFilter;

 private:
  void CopyFrom(const UIText& other);
  // The text as drawn and measured: a row of "X" for a password.
  std::u16string MeasuredText() const;
  void ClampSelection();
  void SetCaret(int32_t index);
  // Replaces the shown text through SetText, keeping the caret where the edit left it.
  void EditText(std::u16string text, int32_t caret);
  void Paste();
  void CutToFontLimits(std::u16string& text);
  void MeasureTextSize();
  bool Fits(std::u16string_view text);

  UISprite caret_;
  UITextOwner* owner_ = nullptr;
  TextHandle handle_;
  bool warnedCut_ = false;
};

}  // namespace ui
