// ui::UIWidget: the base keys of a panel-file table, read and written.
#include <cmath>
#include <cstdio>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/ui_skin.h"
#include "engine/ui/widgets/ui_widget.h"
#include "engine/ui/widgets/widget_factory.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Reads a widget's base settings from a script table and writes them back under the same keys.
// Load applies the keys in an order where later ones lean on earlier ones, then loads the children
// and fires on_load last. Save leaves out many keys whose value Load would assume anyway, so a
// default changed in one must be changed in the other. Children are saved by recursion into nested
// tables. LinkTabOrder is a separate pass over the finished tree, because it finds widgets by name
// from the root.
int32_t g_nonameCounter = 1;

// A switch as the saver writes it (0 or 1) or as a hand-written file may (true or false).
bool GetFlag(const luakit::Object& table, std::string_view key, bool def) {
  const luakit::Object value = script::GetField(table, key);
  if (value.IsBoolean()) return value.GetBoolean();
  if (value.IsNumber()) return value.GetNumber() != 0.0;
  // A missing key or a value of another type, such as a string, falls back to the default.
  return def;
}

// A colour byte as the fraction written with six decimals. Packing truncates, so the fraction is
// rounded up in its last decimal: 127 writes 0.498040, which packs to 127 again, where 0.498039
// would pack to 126 and each save would darken the colour.
float ByteFraction(uint32_t byte) {
  // Worked out in double before narrowing. The ends stay exact: 0 gives 0 and 255 gives 1, so
  // rounding up never passes 1.
  return static_cast<float>(std::ceil(static_cast<double>(byte) * 1e6 / 255.0) / 1e6);
}

math::Vec4 Unpack(uint32_t argb) {
  // Alpha sits in the top byte but goes last in the vector, the order in which Load passes the
  // parts on. 0xFF800000 gives 1, 0.501961, 0, 1.
  return math::Vec4(ByteFraction((argb >> 16) & 0xFF), ByteFraction((argb >> 8) & 0xFF), ByteFraction(argb & 0xFF),
                    ByteFraction((argb >> 24) & 0xFF));
}

}  // namespace

bool UIWidget::Load(const luakit::Object& table) {
  using script::GetInt;
  using script::GetString;
  using script::GetVec2;
  using script::GetVec4;
  SetPosition(GetVec2(table, "Pos", math::Vec2(0.0f, 0.0f)));
  // Both corners are read before the images, which are created with them.
  uv1 = GetVec2(table, "UV1", math::Vec2(0.0f, 0.0f));
  uv2 = GetVec2(table, "UV2", math::Vec2(1.0f, 1.0f));
  playSoundEvent = GetFlag(table, "PlaySoundEvent", true);
  disableOverSound = GetFlag(table, "DisableOverSound", false);
  disableClickSound = GetFlag(table, "DisableClickSound", false);

  next = GetString(table, "Next", "");
  isPassword = GetFlag(table, "IsPassword", false);
  text.password = isPassword;
  blockAll = GetFlag(table, "BlockAll", false);

  const math::Vec4 color = GetVec4(table, "Color", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  const math::Vec4 textColor = GetVec4(table, "TextColor", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  SetColor(color.x, color.y, color.z, color.w);
  rotation = script::GetFloat(table, "Rotation", 0.0f);

  const std::string skinName = GetString(table, "SkinElement", "");
  // The skin has to be set before the size is read, because it snaps the size.
  if (!skinName.empty()) SetSkinElement(skinName);
  useMask = GetFlag(table, "UseMask", false);

  const std::string files[3] = {GetString(table, "MouseOff", ""), GetString(table, "MouseOver", ""),
                                GetString(table, "MouseClick", "")};
  for (int32_t i = 0; i < 3; ++i) {
    if (files[i].empty()) continue;
    images[i].Create(files[i], uv1, uv2, false);
    if (useMask) images[i].CreateMask();
    images[i].size = images[i].GetSize(1.0f);
  }

  math::Vec2 size = GetVec2(table, "Size", math::Vec2(0.0f, 0.0f));
  if (skin_) size = skin_->SnapSize(size);
  // A missing or near-zero size, tested after snapping, is replaced by that of the first image, or
  // by 0.3 by 0.3 without one. A size of 0.00005 each way has length 0.00007 and is replaced too.
  if (std::sqrt(size.x * size.x + size.y * size.y) < 0.0001f)
    size = images[0].HasImage() ? images[0].GetSize(1.0f) : math::Vec2(0.3f, 0.3f);
  SetSize(size);

  // The old name is kept so that ReindexName can move the widget from it to the new one.
  const std::string oldName = name_;
  name_ = GetString(table, "Name", "");
  if (name_.empty()) {
    char buffer[40];
    // The counter is shared by all widgets and not reset between panels, so generated names differ
    // from each other within a run.
    std::snprintf(buffer, sizeof(buffer), "Noname_widget%i", g_nonameCounter++);
    name_ = buffer;
  }
  ReindexName(oldName);

  text.SetFont(GetString(table, "Font", GetUIMan().defaultFontName));
  text.border = GetVec2(table, "BorderSize", math::Vec2(0.005f, 0.005f));
  const std::string hJust = GetString(table, "HJust", "");
  const std::string vJust = GetString(table, "VJust", "");
  const int32_t maxInput = GetInt(table, "MaxInput", 0);
  const bool canEdit = GetFlag(table, "CanEdit", false);
  const bool multiLine = GetFlag(table, "CanEditMultiline", false);
  text.color = PackColor(textColor.x, textColor.y, textColor.z, textColor.w);
  if (!hJust.empty()) {
    text.hAlign = UIText::HAlignFromName(hJust);
    text.Align();
  }
  if (!vJust.empty()) {
    text.vAlign = UIText::VAlignFromName(vJust);
    text.Align();
  }
  // Zero, which is also what a missing key gives, keeps the limit the text already has.
  if (maxInput > 0) text.maxLength = maxInput;
  text.editable = canEdit;
  text.wordFilter = canEdit;
  text.multiLine = multiLine;
  // Multi-line text is editable whatever CanEdit says, so this must follow the lines that copy
  // canEdit.
  if (multiLine) text.editable = text.wordFilter = true;

  // Set once the font, justification, length limit and password flag are in place.
  SetText(GetString(table, "Text", ""));
  text.underline = GetFlag(table, "Underline", false);
  const bool additive = GetFlag(table, "Additive", false);
  for (UISprite& image : images) image.additive = additive;

  for (int32_t i = 0; i < kEventCount; ++i) {
    const luakit::Object script = script::GetField(table, GetEventName(i));
    // A value that is not a string leaves the script the widget already had.
    if (script.IsString()) scripts_[i] = script.GetString();
  }

  LoadChildren(table, loadDepth_);

  // These two switch one way only: a missing key, or 0 for CanDrag and 1 for Active, keeps the
  // value the widget was built with.
  if (GetInt(table, "CanDrag", 0) != 0) canDrag = true;
  if (GetInt(table, "Active", 1) != 1) active = false;
  tip = GetString(table, "Tip", "");

  // Comes last, so an on_load script finds the widget's own settings already applied.
  FireEvent(kEventOnLoad);
  return true;
}

bool UIWidget::Save(WriteLua& w) {
  w.WriteString("Name", name_);
  w.WriteString("Font", text.fontName);
  w.WriteWString("Text", text.sourceText);
  w.WriteInt("Underline", text.underline ? 1 : 0);
  w.WriteInt("BlockAll", blockAll ? 1 : 0);
  if (skin_) w.WriteString("SkinElement", skin_->SkinName());
  if (useMask) w.WriteInt("UseMask", 1);
  w.WriteVec2("BorderSize", text.border);
  // Relative to the parent, because that is what SetPosition takes when Load reads it back.
  w.WriteVec2("Pos", GetRelativePosition());
  w.WriteVec2("Size", size_);
  w.WriteVec2("UV1", uv1);
  w.WriteVec2("UV2", uv2);
  w.WriteVec4("Color", Unpack(colour));
  w.WriteInt("Additive", GetAdditive() ? 1 : 0);
  w.WriteFloat("Rotation", rotation);
  if (!next.empty()) w.WriteString("Next", next);
  // An alignment outside 0 to 2 has no key written, and Load then leaves the alignment as it is.
  if (text.hAlign >= 0 && text.hAlign <= 2) w.WriteString("HJust", UIText::HAlignName(text.hAlign));
  if (text.vAlign >= 0 && text.vAlign <= 2) w.WriteString("VJust", UIText::VAlignName(text.vAlign));
  if (text.maxLength != UIText::kDefaultMaxLength) w.WriteInt("MaxInput", text.maxLength);
  if (text.editable) w.WriteInt("CanEdit", 1);
  if (text.multiLine) w.WriteInt("CanEditMultiline", 1);
  if (canDrag) w.WriteInt("CanDrag", 1);
  if (!active) w.WriteInt("Active", 0);
  if (isPassword) w.WriteInt("IsPassword", 1);
  if (!playSoundEvent) w.WriteInt("PlaySoundEvent", 0);
  if (disableOverSound) w.WriteInt("DisableOverSound", 1);
  if (disableClickSound) w.WriteInt("DisableClickSound", 1);
  // The tip is loaded, so it is saved too; otherwise an edited panel would lose it.
  if (!tip.empty()) w.WriteString("Tip", tip);
  w.WriteVec4("TextColor", Unpack(text.color));
  // The factory picks the class by this keyword when the panel is loaded again.
  w.WriteString("Type", GetType());
  static const char* const kImageKeys[3] = {"MouseOff", "MouseOver", "MouseClick"};
  for (int32_t i = 0; i < 3; ++i)
    if (images[i].HasImage()) w.WriteString(kImageKeys[i], images[i].fileName);
  // The place for keys that belong to one widget kind, between the base keys and the event
  // scripts.
  SaveSpecific(w);
  for (int32_t i = 0; i < kEventCount; ++i)
    if (!scripts_[i].empty()) w.WriteString(GetEventName(i), scripts_[i]);
  if (!children_.empty()) {
    w.BeginTable("Children");
    for (size_t i = 0; i < children_.size(); ++i) {
      // A comment line, then an unnamed table: each child is an array entry.
      w.PrintIndented("-- Child entry = ");
      w.BeginTable("");
      children_[i]->Save(w);
      w.EndTable(true);
    }
    w.EndTable(true);
  }
  return true;
}

// Writes nothing, as Save has already written the base keys.
bool UIWidget::SaveSpecific(WriteLua&) { return true; }

// Gives each named next widget its way back: if A has next B, then B gets previous A. When two
// widgets name the same next, the one visited later wins, and children are visited before their
// parent.
void UIWidget::LinkTabOrder() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->LinkTabOrder();
  if (next.empty()) return;
  UIWidget* root = parent_ ? parent_->GetRoot() : this;
  if (UIWidget* target = root->GetWidgetByName(next)) target->previous = name_;
}

}  // namespace ui
