// ui::UIText: source and shown text, layout in the widget's box, drawing, caret and editing.
#include "engine/ui/text/ui_text.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/services/console/console.h"
#include "engine/core/services/filter/word_filter.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/text/text_variables.h"

namespace ui {
namespace {

// Turns a source string into shown text, fits it to a widget's box, and draws and edits it with a
// caret. SetText stores the source, and Refresh derives the shown text by translation, variables
// and the font's limits, then measures and aligns it. Typing and keys edit the shown text and send
// the result back through SetText, which leaves the caret at the end, so EditText sets it again.
// LayoutCaret turns the selection into geometry and remembers the pair it worked from in
// layoutStart and layoutEnd; changes to the text or box set both to -1. Lengths and caret
// positions count UTF-16 units.
audio::Audio* g_audio = nullptr;

bool ShiftHeld() { return input::KeyboardManager::Instance().IsDown(input::key::Shift) || input::IsShiftDown(); }
bool CtrlHeld() { return input::KeyboardManager::Instance().IsDown(input::key::Control) || input::IsCtrlDown(); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units of the character that ends at index (before the caret) or starts there (after it):
// a character outside the Basic Multilingual Plane is two, and the caret never stands between them.
int32_t UnitsBefore(std::u16string_view text, int32_t index) {
  if (index <= 0) return 0;
  const auto i = static_cast<size_t>(index);
  return index >= 2 && IsLowSurrogate(text[i - 1]) && IsHighSurrogate(text[i - 2]) ? 2 : 1;
}
int32_t UnitsAfter(std::u16string_view text, int32_t index) {
  const auto i = static_cast<size_t>(index);
  if (i >= text.size()) return 0;
  return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// A length that does not split a surrogate pair of text.
size_t CutPoint(std::u16string_view text, size_t length) {
  if (length >= text.size()) return text.size();
  // Cutting "a" plus a pair (three units) at 2 would keep half the pair, so the cut moves back to
  // 1.
  if (length > 0 && IsHighSurrogate(text[length - 1])) --length;
  return length;
}

float PixelsToScreenX(float pixels) {
  // Font and caret geometry is in fractions of the screen, so 2 pixels on a 1000-pixel-wide screen
  // become 0.002; with no screen the result is 0.
  const float w = g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f;
  return w > 0.0f ? pixels / w : 0.0f;
}

bool CanMeasure(const Font* font) {
  return font && g_graphics && g_graphics->ScreenWidth() > 0 && g_graphics->ScreenHeight() > 0;
}

// Never destroyed: the UI manager singleton may delete its widgets during static destruction,
// after a pool destroyed in the usual order would already be gone.
util::HandlePool<UIText>& Pool() {
  static auto* pool = new util::HandlePool<UIText>();
  return *pool;
}

}  // namespace

UIText* ResolveText(TextHandle handle) { return Pool().Resolve(handle); }

UIText::UIText() : handle_(Pool().Add(this)) {}

UIText::~UIText() { Pool().Release(handle_); }

// A copy registers under a handle of its own, so handles to the original keep meaning the
// original. CopyFrom leaves out owner_ as well.
UIText::UIText(const UIText& other) : handle_(Pool().Add(this)) { CopyFrom(other); }

UIText& UIText::operator=(const UIText& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void UIText::CopyFrom(const UIText& o) {
  origin = o.origin;
  textSize = o.textSize;
  border = o.border;
  vAlign = o.vAlign;
  hAlign = o.hAlign;
  rectPos = o.rectPos;
  innerBox = o.innerBox;
  shownText = o.shownText;
  sourceText = o.sourceText;
  fontName = o.fontName;
  font = o.font;
  color = o.color;
  selStart = o.selStart;
  selEnd = o.selEnd;
  layoutStart = o.layoutStart;
  layoutEnd = o.layoutEnd;
  maxLength = o.maxLength;
  caretSize = o.caretSize;
  caretOffset = o.caretOffset;
  editable = o.editable;
  multiLine = o.multiLine;
  wordFilter = o.wordFilter;
  underline = o.underline;
  password = o.password;
  literal = o.literal;
  charFilter = o.charFilter;
  warnedCut_ = o.warnedCut_;
  // The caret sprite starts empty rather than copied; Draw loads its image when this text is first
  // drawn as the edit text.
  caret_ = UISprite();
}

UIText* UIText::GetEditText() {
  const UIManager* manager = UIManager::Existing();
  return manager ? manager->GetEditText() : nullptr;
}
void UIText::SetAudio(audio::Audio* player) { g_audio = player; }

void UIText::SetLayoutRect(const math::Vec2& position, const math::Vec2& size) {
  rectPos = position;
  // The border comes off both sides: a width of 0.5 with a border of 0.01 leaves 0.48.
  innerBox = math::Vec2(size.x - 2.0f * border.x, size.y - 2.0f * border.y);
  layoutStart = layoutEnd = -1;
  Align();
}

void UIText::SetFont(const std::string& name) {
  // The name asked for is kept even when the default font stands in, so each Refresh looks for the
  // wanted font again.
  fontName = name;
  FontManager& fonts = FontManager::Instance();
  font = fonts.Find(name);
  if (!font) font = fonts.GetDefaultFont();
}

void UIText::CutToFontLimits(std::u16string& text) {
  size_t keep = text.size();
  if (keep > static_cast<size_t>(Font::kMaxChars)) keep = CutPoint(text, Font::kMaxChars);
  int32_t breaks = 0;
  for (size_t i = 0; i < keep; ++i) {
    // The cut falls before the break that brings the count to kMaxLines - 1. With a limit of 4,
    // the third break ends the text and three lines remain.
    if (text[i] == u'\n' && ++breaks >= Font::kMaxLines - 1) {
      keep = i;
      break;
    }
  }
  if (keep == text.size()) return;
  // One warning per text: Refresh runs this on each change, and an overlong text would otherwise
  // fill the log.
  if (!warnedCut_) {
    LOG_WARNING("Text of " << text.size() << " characters cut to " << keep << " to fit the font's layout limits");
    warnedCut_ = true;
  }
  text.resize(keep);
}

void UIText::MeasureTextSize() {
  if (shownText.empty() || !font) return;
  math::Vec2 offset;
  font->MeasureW(shownText, innerBox, offset, textSize, kMeasureFlags);
}

void UIText::Refresh() {
  SetFont(fontName);
  // For ordinary labels the source is a lookup key, shown as it stands when the table has nothing
  // for it. Editable and literal texts skip the lookup, so what a user types is not translated.
  if (!editable && !literal) {
    const std::u16string& looked = lang::StrMan::Instance().GetTextW(sourceText);
    shownText = looked.empty() ? sourceText : looked;
  } else {
    shownText = sourceText;
  }
  // Variables go in after the lookup so that translated strings may hold placeholders, and before
  // the cut because a value can lengthen the text.
  if (!literal) TextVariables::Instance().Apply(shownText);
  CutToFontLimits(shownText);
  layoutStart = layoutEnd = -1;
  MeasureTextSize();
  Align();
}

void UIText::SetText(std::u16string_view text) {
  sourceText = wordFilter ? SwearFilter::Instance().Filter(text) : std::u16string(text);
  Refresh();
  if (editable) {
    SetCaret(static_cast<int32_t>(shownText.size()));
    LayoutCaret();
  }
}

// Only the added piece is looked up here. It is joined to the shown text, not the source, and the
// joined string becomes the new source.
void UIText::AppendText(std::u16string_view text) {
  const std::u16string& looked = lang::StrMan::Instance().GetTextW(text);
  std::u16string combined = shownText;
  combined += looked.empty() ? std::u16string(text) : looked;
  SetText(combined);
}

// Places origin from the last measured textSize; 0 centres, 2 means bottom or right, and other
// values mean top or left. With rectPos.y 0.2, a box height of 0.1 and text 0.04 high, centring
// gives 0.23. Draw does not read origin: it hands the font the box and AlignFlags, while HitTest
// uses origin for a text without an owner.
void UIText::Align() {
  if (vAlign == 0)
    origin.y = rectPos.y + (innerBox.y - textSize.y) / 2.0f;
  else if (vAlign == 2)
    origin.y = rectPos.y + innerBox.y - textSize.y - border.y;
  else
    origin.y = rectPos.y + border.y;
  if (hAlign == 0)
    origin.x = rectPos.x + (innerBox.x - textSize.x) / 2.0f;
  else if (hAlign == 2)
    origin.x = rectPos.x + innerBox.x - textSize.x - border.x;
  else
    origin.x = rectPos.x + border.x;
}

// Builds the font's flags from both alignments: hAlign 2 with vAlign 1 gives 0x448 + 0x1 = 0x449.
// An unknown hAlign keeps kAlignBase, and an unknown vAlign adds nothing.
uint32_t UIText::AlignFlags() const {
  uint32_t flags = kAlignBase;
  switch (hAlign) {
    case 0: flags = 0x444; break;
    case 1: flags = 0x442; break;
    case 2: flags = 0x448; break;
    default: break;
  }
  switch (vAlign) {
    case 0: flags += 0x10; break;
    case 1: flags += 0x1; break;
    case 2: flags += 0x20; break;
    default: break;
  }
  return flags;
}

// A password is masked with one X per unit, so the mask is as long as shownText and an index into
// one is valid in the other.
std::u16string UIText::MeasuredText() const { return password ? std::u16string(shownText.size(), u'X') : shownText; }

bool UIText::Draw() {
  // An empty editable text still goes on, because its caret must be drawn; an empty label has
  // nothing to show.
  if ((shownText.empty() && !editable) || !font) return false;
  const math::Vec2 at(rectPos.x + border.x, rectPos.y + border.y);
  if (!shownText.empty()) {
    // The flag sits on the font, not on this text, so it is cleared after the call to keep later
    // draws with that font from being underlined.
    font->underline = underline;
    font->DrawW(MeasuredText(), at, innerBox, AlignFlags(), color);
    font->underline = false;
  }
  if (editable && GetEditText() == this && g_graphics) {
    if (!caret_.HasImage()) caret_.LoadImage("ui_img/cursor.png");
    if (caret_.HasImage()) {
      caret_.SetRect(math::Vec2(at.x + caretOffset.x, at.y + caretOffset.y), caretSize, 0.0f, 1.0f, 0xFFFFFFFFu);
      caret_.Render();
    }
  }
  return true;
}

bool UIText::HitTest(const math::Vec2& point) {
  if (owner_) return owner_->HitTest(point);
  return point.x >= origin.x && point.y >= origin.y && point.x <= origin.x + textSize.x &&
         point.y <= origin.y + textSize.y;
}

// Finds the index under a point by x alone. Points left of the text give 0 and points right of it
// give n. Between them, growing prefixes are measured until one reaches past the point: with left
// 0.1, characters 0.01 wide and x 0.125, the third prefix ends at 0.13, so the caret goes to 2,
// before the character hit.
int32_t UIText::CaretIndex(const math::Vec2& point) {
  const std::u16string text = MeasuredText();
  const int32_t n = static_cast<int32_t>(text.size());
  if (!CanMeasure(font) || n == 0) return 0;
  math::Vec2 offset, size;
  font->MeasureW(text, innerBox, offset, size, AlignFlags());
  const float left = rectPos.x + border.x + offset.x;
  if (point.x < left) return 0;
  if (point.x > left + size.x) return n;
  for (int32_t i = 1; i <= n; ++i) {
    math::Vec2 o, s;
    font->MeasureW(std::u16string_view(text).substr(0, static_cast<size_t>(i)), innerBox, o, s, 0);
    if (left + s.x > point.x) {
      // Within the second half of a two-unit character, the caret goes before all of it.
      const int32_t at = i - 1;
      return at > 0 && UnitsAfter(text, at - 1) == 2 ? at - 1 : at;
    }
  }
  return n;
}

void UIText::ClampSelection() {
  const int32_t n = static_cast<int32_t>(shownText.size());
  selStart = std::clamp(selStart, 0, n);
  // The end is clamped from selStart up, so the range is never reversed: 5 to 2 in ten units
  // becomes the bare caret 5 to 5.
  selEnd = std::clamp(selEnd, selStart, n);
}

void UIText::SetCaret(int32_t index) { selStart = selEnd = index; }

void UIText::PlaceCaret(const math::Vec2& point) {
  SetCaret(CaretIndex(point));
  LayoutCaret();
}

void UIText::DragSelect(const math::Vec2& pressPoint, const math::Vec2& point) {
  const int32_t a = CaretIndex(pressPoint);
  const int32_t b = CaretIndex(point);
  const std::u16string_view text = shownText;
  // Both directions include the character under the pointer and the one pressed: pressing at 2 and
  // dragging to 5, or the reverse, selects 2 up to 6. When the pointer is just one index before
  // the press, as with 5 and 4, this branch gives 5 to 5, a bare caret.
  if (b + 1 >= a) {
    selStart = a;
    selEnd = b + std::max(UnitsAfter(text, b), 1);
  } else {
    selStart = b;
    selEnd = a + std::max(UnitsAfter(text, a), 1);
  }
  // CaretIndex may return n, where adding a character's width would run past the end.
  selEnd = std::min(selEnd, static_cast<int32_t>(shownText.size()));
  LayoutCaret();
}

void UIText::SelectAll() {
  selStart = 0;
  selEnd = static_cast<int32_t>(shownText.size());
  LayoutCaret();
}

void UIText::LayoutCaret() {
  // Every entry point may hand in a selection past the end (a script, a shorter new text).
  ClampSelection();
  // The geometry for this selection is already known. A text that is not editable compares only
  // the end.
  if (layoutEnd == selEnd && (!editable || layoutStart == selStart)) return;
  // Returning before layoutStart and layoutEnd are stored lets a later call try again once font
  // and screen exist.
  if (!CanMeasure(font)) return;

  const std::u16string text = MeasuredText();
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t s = selStart, e = selEnd;
  // Three strings are measured: before, up to the selection's start; through, up to its end or
  // just past the caret; and whole, whose alignment offset shifts the result. An empty text or a
  // caret at the end borrows a space, so that the caret has a height.
  std::u16string before, through, whole = text;
  bool bar = true;
  if (n == 0) {
    through = u" ";
    whole = u" ";
  } else if (s == n) {
    before = text;
    through = text + u" ";
  } else if (s == e) {
    before = text.substr(0, static_cast<size_t>(s));
    through = e + 1 >= n ? text : text.substr(0, static_cast<size_t>(e + 1));
  } else {
    before = text.substr(0, static_cast<size_t>(s));
    through = e >= n ? text : text.substr(0, static_cast<size_t>(e));
    bar = false;
  }
  // At the font's limit the space after a last character cannot be laid out; a bar only
  // takes its height from it.
  if (through.size() > static_cast<size_t>(Font::kMaxChars)) through.resize(Font::kMaxChars);

  float kerning = 0.0f;
  // The caret is shifted by half the pixel difference between values the font gives for the glyphs
  // on either side; 3 and 1 move it by one pixel. At either end of the text there is no such pair.
  if (s > 0 && s < n) {
    int32_t offsetAt = 0, preBefore = 0;
    font->GetGlyphSize(text[static_cast<size_t>(s)], &offsetAt, nullptr);
    font->GetGlyphSize(text[static_cast<size_t>(s - 1)], nullptr, &preBefore);
    kerning = PixelsToScreenX(static_cast<float>(offsetAt - preBefore) * 0.5f);
  }

  math::Vec2 o, throughSize, wholeOffset, wholeSize, beforeSize;
  font->MeasureW(through, innerBox, o, throughSize, kAlignBase);
  font->MeasureW(whole, innerBox, wholeOffset, wholeSize, AlignFlags());
  float beforeWidth = 0.0f;
  if (!before.empty()) {
    math::Vec2 bo;
    font->MeasureW(before, innerBox, bo, beforeSize, kAlignBase);
    beforeWidth = beforeSize.x;
  }
  if (bar) {
    // The bar is two pixels wide and set one pixel left, so it straddles the boundary between
    // characters.
    caretSize = math::Vec2(PixelsToScreenX(2.0f), throughSize.y);
    caretOffset.x = border.x + beforeWidth + wholeOffset.x + kerning - PixelsToScreenX(1.0f);
  } else {
    // A selection is as wide as the difference of the two prefixes: 0.08 through its end less 0.05
    // before it gives 0.03.
    caretSize = math::Vec2(throughSize.x - beforeWidth, throughSize.y);
    caretOffset.x = beforeWidth + border.x + wholeOffset.x + kerning;
  }
  caretOffset.y = wholeOffset.y;
  layoutStart = selStart;
  layoutEnd = selEnd;
}

// Uses font without a check, so the caller must have passed CanMeasure, as FitInput does.
// Multi-line text must fit the height unless it is one line. Single-line text must stay on one
// line within a margin: a box 0.5 wide with a border of 0.01 allows less than 0.485 - 0.02 =
// 0.465.
bool UIText::Fits(std::u16string_view text) {
  if (text.empty()) return true;
  math::Vec2 offset, size;
  int32_t lines = 0;
  font->MeasureW(text, innerBox, offset, size, kMeasureFlags, &lines);
  if (multiLine) return lines == 1 || size.y <= innerBox.y - border.y;
  return lines == 1 && size.x < 0.97f * innerBox.x - 2.0f * border.x;
}

// Cuts the tail of a text too big for the box and returns true only if it did, which tells OnChar
// to move the caret to the end.
bool UIText::FitInput() {
  if (!CanMeasure(font) || Fits(shownText)) return false;
  // The longest prefix that fits, by halving: a long paste costs O(n log n), not a
  // measure per removed character.
  size_t fits = 0, fails = shownText.size();
  // The prefix of length fits is known to fit and that of length fails is not. If 5 of 8 units
  // fit, the middles 4, 6 and 5 are tried, and the loop ends with fits 5 and fails 6.
  while (fails - fits > 1) {
    const size_t mid = fits + (fails - fits) / 2;
    if (Fits(std::u16string_view(shownText).substr(0, mid)))
      fits = mid;
    else
      fails = mid;
  }
  shownText.resize(CutPoint(shownText, fits));
  // The source must shrink too, or the next Refresh would bring the cut characters back.
  if (editable) sourceText = shownText;
  layoutStart = layoutEnd = -1;
  MeasureTextSize();
  Align();
  LayoutCaret();
  return true;
}

// The caret is clamped because the word filter, the variables or the font's limits may have made
// the result shorter than the text passed in. Callers lay out the caret themselves afterwards.
void UIText::EditText(std::u16string text, int32_t caret) {
  SetText(text);
  SetCaret(caret);
  ClampSelection();
}

void UIText::OnChar(uint32_t code) {
  std::u16string units;
  if (code > 0xFFFF && code <= 0x10FFFF) {
    // Splits a code above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits give 0xD83D and lower ten bits 0xDE00.
    code -= 0x10000;
    units += static_cast<char16_t>(0xD800 + (code >> 10));
    units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  } else if (code <= 0xFFFF) {
    units += static_cast<char16_t>(code);
  } else {
    return;
  }
  if (charFilter) {
    for (char16_t u : units)
      if (!charFilter(u)) return;
  }
  ClampSelection();
  // The selection goes before the length is checked, so typing over part of a full field works.
  if (selStart < selEnd) {
    const int32_t s = selStart;
    EditText(shownText.substr(0, static_cast<size_t>(s)) + shownText.substr(static_cast<size_t>(selEnd)), s);
  }
  // The limit counts units and a character goes in whole or not at all: with a maximum of 10 and 9
  // used, a pair is refused.
  if (shownText.size() + units.size() > static_cast<size_t>(std::max(maxLength, 0))) {
    LayoutCaret();
    return;
  }
  int32_t caret = selStart;
  std::u16string text = shownText;
  if (caret >= static_cast<int32_t>(text.size()))
    text += units;
  else
    text.insert(static_cast<size_t>(caret), units);
  caret += static_cast<int32_t>(units.size());
  EditText(std::move(text), caret);
  if (FitInput()) caret = static_cast<int32_t>(shownText.size());
  SetCaret(caret);
  LayoutCaret();
}

void UIText::Paste() {
  std::string clip;
  if (!input::GetClipboardText(clip)) return;
  const std::u16string wide = Utf8ToWide(clip);
  // A paste is held to what typing could enter: no control characters, nothing the
  // character filter refuses, and no more than the maximum length.
  std::u16string accepted;
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (IsHighSurrogate(c) && i + 1 < wide.size()) {
      // Both halves are judged together, so a refusal of either drops the pair instead of leaving
      // one half.
      const char16_t low = wide[i + 1];
      ++i;
      if (!charFilter || (charFilter(c) && charFilter(low))) {
        accepted += c;
        accepted += low;
      }
      continue;
    }
    if (c < 32) continue;
    if (charFilter && !charFilter(c)) continue;
    accepted += c;
  }
  const size_t limit = static_cast<size_t>(std::max(maxLength, 0));
  // Tested before subtracting because the sizes are unsigned: a text already over the limit must
  // give no room, not a huge number.
  const size_t room = shownText.size() < limit ? limit - shownText.size() : 0;
  accepted.resize(CutPoint(accepted, room));
  if (accepted.empty()) return;
  SetText(shownText + accepted);
  FitInput();
  SetCaret(static_cast<int32_t>(shownText.size()));
}

// Handles one key press: edits or moves the caret, lays it out, then fires the owner's input
// event, which comes for arrows and other keys too, not just for changes.
void UIText::OnKey(int32_t keyCode) {
  if (console::Console* c = console::Console::Active(); c && c->IsOpen()) return;
  // Must come before s and e are read: substr throws when its start lies past the end of the
  // string.
  ClampSelection();
  if (keyCode != input::key::Shift && keyCode != input::key::Control && g_audio)
    g_audio->PlaySoundEvent("textbox_new_text", 0.0f);
  const int32_t n = static_cast<int32_t>(shownText.size());
  const int32_t s = selStart, e = selEnd;
  switch (keyCode) {
    case input::key::Back:
      if (s < e)
        EditText(shownText.substr(0, static_cast<size_t>(s)) + shownText.substr(static_cast<size_t>(e)), s);
      else if (s > 0) {
        const int32_t back = UnitsBefore(shownText, s);
        EditText(shownText.substr(0, static_cast<size_t>(s - back)) + shownText.substr(static_cast<size_t>(s)),
                 s - back);
      }
      break;
    case input::key::Return:
      if (owner_ && !owner_->HasMovers()) {
        // The owner's event may delete this text.
        const TextHandle self = handle_;
        owner_->FireEvent(kEventTextEnter);
        // If the event ended this text, the caret layout and second event below would touch a
        // freed object. The handle was copied to the stack so that it can still be resolved.
        if (!ResolveText(self)) return;
      }
      break;
    case input::key::End: SetCaret(n); break;
    case input::key::Home: SetCaret(0); break;
    case input::key::Left:
      // With a selection, an arrow only collapses it, Left to its start and Right to its end;
      // without one it steps over a whole character.
      if (s < e)
        SetCaret(s);
      else if (s > 0)
        SetCaret(s - UnitsBefore(shownText, s));
      break;
    case input::key::Right:
      if (s < e)
        SetCaret(e);
      else if (s < n)
        SetCaret(s + UnitsAfter(shownText, s));
      break;
    case input::key::Insert:
      if (ShiftHeld()) {
        Paste();
      } else if (CtrlHeld()) {
        // With nothing selected, the whole text is copied.
        input::SetClipboardText(s < e ? shownText.substr(static_cast<size_t>(s), static_cast<size_t>(e - s))
                                      : shownText);
      }
      break;
    case input::key::Delete:
      if (s < e)
        EditText(shownText.substr(0, static_cast<size_t>(s)) + shownText.substr(static_cast<size_t>(e)), s);
      else if (s < n)
        EditText(shownText.substr(0, static_cast<size_t>(s)) +
                     shownText.substr(static_cast<size_t>(s + UnitsAfter(shownText, s))),
                 s);
      break;
    default: break;
  }
  LayoutCaret();
  // This comes last because the owner's handler may delete the text; no member is used after it.
  if (owner_) owner_->FireEvent(kEventTextInput);
}

// Drops leading spaces and shrinks runs to one, so " a  b " becomes "a b". At most one space can
// be left at the end, hence the single pop. The source is untouched, and the next Refresh derives
// the text from it again.
void UIText::TrimSpaces() {
  std::u16string out;
  out.reserve(shownText.size());
  for (char16_t c : shownText) {
    if (c == u' ' && (out.empty() || out.back() == u' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == u' ') out.pop_back();
  shownText = std::move(out);
  layoutStart = layoutEnd = -1;
}

const char* UIText::HAlignName(int32_t value) {
  switch (value) {
    case 1: return "left";
    case 2: return "right";
    default: return "center";
  }
}

// Gives the numbers Align and AlignFlags switch on. Case is ignored, and an unknown name means
// centre, matching HAlignName's default.
int32_t UIText::HAlignFromName(std::string_view name) {
  if (EqualsIgnoreCase(name, "left")) return 1;
  if (EqualsIgnoreCase(name, "right")) return 2;
  return 0;
}

const char* UIText::VAlignName(int32_t value) {
  switch (value) {
    case 1: return "top";
    case 2: return "bottom";
    default: return "center";
  }
}

// Unknown names give 0, centre, although Align places an unknown number at the top.
int32_t UIText::VAlignFromName(std::string_view name) {
  if (EqualsIgnoreCase(name, "top")) return 1;
  if (EqualsIgnoreCase(name, "bottom")) return 2;
  return 0;
}

}  // namespace ui
