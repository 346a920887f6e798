/*
 * Shows short texts over the island, both as a pool of timed messages and as one lasting tag. The
 * pool's widgets are built once, in the constructor. Start claims an idle entry, Update moves and
 * fades it and frees it when its timer runs out, and Render draws whatever is still active.
 * Positions are kept in world coordinates and the camera is subtracted only while drawing. The
 * active count must change together with the entries' flags, because the checks for a full pool
 * rely on it alone.
 */
#include "game/world/text_fx.h"

#include "engine/core/base/text/text_util.h"
#include "engine/render/font/font.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/world/glade_view.h"

namespace {

constexpr uint32_t kMeasureWrap = 64;
const math::Vec2 kMargin(0.15f, 0.06f);
const math::Vec2 kMoneyBox(0.5f, 0.1f);

// One colour channel as 0..1: for 0xFFA00000 a shift of 16 leaves 0xA0, and 160 / 255 is about
// 0.63.
float Byte(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; }

// The widget sized to the text measured with its own font; false when it has none.
bool FitToText(ui::UIWidget& widget, std::u16string_view text, const math::Vec2& box) {
  Font* font = widget.text.GetFont();
  if (!font) return false;
  math::Vec2 offset, size;
  font->MeasureW(text, box, offset, size, kMeasureWrap);
  widget.SetSize(size + kMargin);
  return true;
}

std::unique_ptr<ui::UIWidget> MakeWidget(const char* name, const std::string& image, const std::string& font) {
  auto widget = std::make_unique<ui::UIWidget>(nullptr, name);
  widget->SetSkinImage(0, image);
  widget->SetFont(font);
  return widget;
}

// The longest money text: "-$2,147,483,648".
constexpr size_t kMoneyChars = 15;

// MoneyText written into out (kMoneyChars wide) from its end; the index of its first character.
// Every payment of a busy island passes here, so no string is built on the way.
template <typename Char>
size_t WriteMoneyText(int32_t amount, bool withSign, Char* out) {
  // 64-bit magnitude: -2147483648 has no 32-bit one.
  int64_t magnitude = amount < 0 ? -static_cast<int64_t>(amount) : amount;
  // Filled from the right, as the digits come out lowest first. For -1234567 the result is
  // "-$1,234,567", 11 characters, so the index returned is 4; the smallest int fills all 15 and
  // returns 0.
  size_t at = kMoneyChars;
  int inGroup = 0;
  do {
    out[--at] = static_cast<Char>('0' + magnitude % 10);
    magnitude /= 10;
    // The comma waits until more digits are known to follow, so 999 gets none in front and 1000
    // becomes 1,000.
    if (magnitude > 0 && ++inGroup == 3) {
      out[--at] = static_cast<Char>(',');
      inGroup = 0;
    }
  } while (magnitude > 0);
  out[--at] = static_cast<Char>('$');
  // Zero counts as not negative: with the sign asked for it reads "+$0".
  if (amount < 0 || withSign) out[--at] = static_cast<Char>(amount < 0 ? '-' : '+');
  return at;
}

}  // namespace

std::string MoneyText(int32_t amount, bool withSign) {
  char text[kMoneyChars];
  const size_t first = WriteMoneyText(amount, withSign, text);
  return std::string(text + first, kMoneyChars - first);
}

VDATextFX::VDATextFX(GladeView* glade, const std::string& image, const std::string& font, float displayTime,
                     int32_t count, float rise, bool move, bool fit)
    : riseSpeed(rise), moves(move), autoSize(fit), glade_(glade) {
  // A pool of no entries is allowed: Start then returns -1 for every message.
  if (count <= 0) return;
  entries_.resize(static_cast<size_t>(count));
  for (Entry& entry : entries_) {
    entry.widget = MakeWidget("TestFX", image, font);
    entry.timer = math::Counter(displayTime);
  }
}

VDATextFX::~VDATextFX() = default;

int32_t VDATextFX::Start(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb,
                         bool centre) {
  if (entries_.empty() || activeCount_ >= static_cast<int32_t>(entries_.size())) return -1;
  int32_t index = -1;
  for (size_t i = 0; i < entries_.size() && index < 0; ++i)
    if (!entries_[i].active && entries_[i].widget) index = static_cast<int32_t>(i);
  if (index < 0) return -1;
  Entry* entry = &entries_[static_cast<size_t>(index)];
  entry->active = true;
  ui::UIWidget& widget = *entry->widget;
  widget.SetPosition(position);
  if (autoSize) {
    // Centring needs the measured size, so it happens only with autoSize and a font; otherwise the
    // position stays as given.
    if (FitToText(widget, text, box) && centre) widget.SetPosition(position - widget.GetSize() * 0.5f);
  } else {
    widget.SetSize(box);
  }
  widget.SetWideText(text);
  entry->timer.remaining = entry->timer.duration;
  // The alpha byte of argb is not used here: Update sets the opacity from the timer.
  entry->red = Byte(argb, 16);
  entry->green = Byte(argb, 8);
  entry->blue = Byte(argb, 0);
  ++activeCount_;
  return index;
}

int32_t VDATextFX::Spawn(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb,
                         bool centre) {
  Start(text, position, box, argb, centre);
  return activeCount_;
}

int32_t VDATextFX::SpawnSingle(std::u16string_view text, const math::Vec2& position, const math::Vec2& box,
                               uint32_t argb, bool centre) {
  // The old message is ended before Start runs, so its slot is free again and a full pool can
  // still show the replacement.
  if (single_ >= 0 && static_cast<size_t>(single_) < entries_.size() && entries_[static_cast<size_t>(single_)].active) {
    entries_[static_cast<size_t>(single_)].active = false;
    --activeCount_;
  }
  // Becomes -1 when Start finds no room, so no later call ends a message that belongs to someone
  // else.
  single_ = Start(text, position, box, argb, centre);
  return activeCount_;
}

int32_t VDATextFX::Spawn(std::string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t argb,
                         bool centre) {
  return Spawn(std::u16string_view(Utf8ToWide(text)), position, box, argb, centre);
}

void VDATextFX::ShowMoneyAt(int32_t amount, const math::Vec2& position, uint32_t argb) {
  // A full pool drops the message, as Start would: on a busy island most payments of a tick
  // land there, and their text is not even written.
  if (activeCount_ >= static_cast<int32_t>(entries_.size())) return;
  // The text is ASCII: written wide straight away, without the UTF-8 decoder.
  char16_t text[kMoneyChars];
  const size_t first = WriteMoneyText(amount, true, text);
  Start(std::u16string_view(text + first, kMoneyChars - first), position, kMoneyBox, argb, true);
}

void VDATextFX::Update(float dt) {
  for (Entry& entry : entries_) {
    if (!entry.active || !entry.widget) continue;
    ui::UIWidget& widget = *entry.widget;
    widget.Tick(dt);
    if (moves) widget.SetPosition(widget.GetPosition() + math::Vec2(0.0f, riseSpeed * dt));
    entry.timer.Update(dt);
    const float fade = 1.0f - entry.timer.GetProgress();
    widget.SetColor(1.0f, 1.0f, 1.0f, fade);
    widget.SetTextColor(entry.red, entry.green, entry.blue, fade);
    // Freed only once the time left is below zero. Idle entries are skipped above, so each message
    // lowers the count once.
    if (entry.timer.remaining < 0.0f) {
      entry.active = false;
      --activeCount_;
      // The entry may carry another message next: the single one is gone.
      if (single_ >= 0 && &entry == &entries_[static_cast<size_t>(single_)]) single_ = -1;
    }
  }
}

void VDATextFX::Render() {
  // Without a glade the camera counts as zero and positions are drawn as they are.
  const math::Vec2 camera = glade_ ? glade_->CameraPosition() : math::Vec2();
  for (Entry& entry : entries_) {
    if (!entry.active || !entry.widget) continue;
    ui::UIWidget& widget = *entry.widget;
    const math::Vec2 kept = widget.GetPosition();
    widget.SetPosition(kept - camera);
    widget.Render(true);
    // Put back because Update moves on from this position; otherwise the camera would be
    // subtracted again on every frame.
    widget.SetPosition(kept);
  }
}

VDAStaticTextFX::VDAStaticTextFX(const std::string& image, const std::string& font)
    : widget_(MakeWidget("StaticTextFX", image, font)) {}

VDAStaticTextFX::~VDAStaticTextFX() = default;

void VDAStaticTextFX::SetPosition(const math::Vec2& position, const math::Vec2& box) {
  position_ = position;
  // Only the size is worked out here, from the current text; the widget itself is moved in Render.
  FitToText(*widget_, Utf8ToWide(text_), box);
}

void VDAStaticTextFX::ShowMoney(int32_t amount, bool withSign) {
  text_ = MoneyText(amount, withSign);
  widget_->SetText(text_);
  // Measures text_, so it has to come after the new amount is stored.
  SetPosition(position_, kMoneyBox);
}

void VDAStaticTextFX::Render(const math::Vec2& camera, uint32_t argb) {
  // The stored position is the tag's centre, so half its size is taken off on both axes.
  widget_->SetPosition(position_ - camera - widget_->GetSize() * 0.5f);
  // Unlike the pool's messages, the tag takes its opacity from the top byte of argb.
  widget_->SetTextColor(Byte(argb, 16), Byte(argb, 8), Byte(argb, 0), Byte(argb, 24));
  widget_->Render(false);
}
