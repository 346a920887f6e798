// ui::UIWidget: the base of every panel and control: a named node of a widget tree with state
// images, a text, event scripts and handlers, and the pointer operations that route input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/ui/text/ui_text.h"

class WriteLua;

namespace luakit {
class Object;
}

namespace ui {

class UIBipedWidget;
class UIFlashWidget;
class UIManager;
class UIMovieWidget;
class UIPart2DWidget;
class UIMover;
class UISkinElement;
class UIWidget;

// What outside holders keep instead of a pointer: it resolves to null once the widget is
// deleted or detached for deletion.
using WidgetHandle = util::Handle<UIWidget>;

// The widget behind a handle; null when it is gone.
UIWidget* ResolveWidget(WidgetHandle handle);
// Widgets alive now (tests of lifetime).
size_t LiveWidgetCount();

// Event numbers; the names are the panel-file keys.
enum WidgetEvent : int32_t {
  kEventOnLoad = 0,
  kEventGainFocus = 1,
  kEventLooseFocus = 2,
  kEventDrag = 3,
  kEventDrop = 4,
  kEventMouseOver = 5,
  kEventMouseOff = 6,
  kEventHoover = 7,
  kEventLmbClick = 8,
  kEventLmbDblClick = 9,
  kEventLmbRepeat = 10,
  kEventRmbClick = 11,
  kEventRmbDblClick = 12,
  kEventRmbRepeat = 13,
  kEventLmbRelease = 14,
  kEventRmbRelease = 15,
  kEventSliderChange = 16,
  kEventClipEnded = 17,
  // 18 and 19 are the text's kEventTextEnter and kEventTextInput.
  kEventSelected = 20,
  kEventUpKey = 21,
  kEventDownKey = 22,
  kEventLeftKey = 23,
  kEventRightKey = 24,
  kEventTabKey = 25,
  kEventGraphRisen = 26,
  kEventGraphDropped = 27,
  kEventCount = 28,
};

// Type numbers of the widget kinds; the keywords are in the panel-file factory.
enum WidgetType : int32_t {
  kTypeWidget = 0,
  kTypeProgress = 1,
  kTypeSlider = 2,
  kTypeVerSlider = 3,
  kTypeDropDown = 4,
  kTypeMultiLine = 5,
  kTypeCheckBox = 6,
  kTypeFlash = 7,
  kTypeMovie = 8,
  kTypePartSys = 9,
  kTypePart2D = 10,
  kTypeCalendar = 11,
  kTypeGraph = 12,
  kTypePolyLine = 13,
  kTypeFlexEffect = 14,
  kTypeList = 15,
  kTypeBiped = 16,
  kTypeDrag = 17,
  kTypeCount = 18,
};

// Code run for an event before its script: (event number, widget).
using EventHandler = std::function<void(int32_t, UIWidget*)>;

// Ownership: a widget belongs to its parent's children, a panel to the UI manager. Deleting a
// widget always goes through its owner (DeleteChild, RemovePanel, ...), which detaches it at once
// and frees it at the manager's next safe point, so a widget's code may delete its own tree.
// Trees are at most kMaxTreeDepth levels deep, so the recursive operations stay bounded.
class UIWidget : public UITextOwner {
 public:
  static constexpr int32_t kImageCount = 9;
  static constexpr int32_t kMaxTreeDepth = 64;

  UIWidget(UIWidget* parent, const std::string& name);
  ~UIWidget() override;
  UIWidget(const UIWidget&) = delete;
  UIWidget& operator=(const UIWidget&) = delete;

  virtual bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size);
  virtual bool Load(const luakit::Object& table);
  virtual void LinkTabOrder();
  virtual bool Save(WriteLua& writer);
  virtual bool Tick(float dt);
  virtual bool Render(bool force);
  virtual void RenderOverlay();
  virtual bool OnMouseMove(const math::Vec2& oldPoint, const math::Vec2& newPoint);
  virtual bool OnDrag(const math::Vec2& start, const math::Vec2& point);
  virtual bool OnDrop(const math::Vec2& dragStart, const math::Vec2& point, UIWidget* dragged);
  virtual bool OnHover(const math::Vec2& point);
  virtual bool OnButtonDown(const math::Vec2& point, bool right);
  virtual bool OnDoubleClick(const math::Vec2& point, bool right);
  virtual bool OnButtonUp(const math::Vec2& point, bool right);
  virtual bool OnButtonHeld(const math::Vec2& point, bool right);
  virtual bool OnButtonRepeat(const math::Vec2& point, bool right);
  // The wheel turned with the pointer at point (direction 1 away from the user, -1 towards);
  // offered to the children front to back; true when one took it.
  virtual bool OnWheel(const math::Vec2& point, int32_t direction);
  // A key (virtual-key code) pressed while this widget is captured or has the focus and no edit
  // text takes keys; true when taken.
  virtual bool OnKey(int32_t /*keyCode*/) { return false; }
  virtual bool PassToChildren(int32_t value);
  virtual void OnDeviceReset();
  bool HitTest(const math::Vec2& point) override;
  virtual void SetPosition(const math::Vec2& relative);
  virtual void SetPositionRelativeToParent(const math::Vec2& screen);
  virtual void SetColor(float r, float g, float b, float a);
  virtual bool HasImage() const;
  virtual void SetText(const std::string& utf8);
  virtual void SetWideText(std::u16string_view text);
  virtual void AppendText(const std::string& utf8);
  virtual void AppendWideText(std::u16string_view text);
  virtual void RefreshText();
  // A copy that belongs to nobody yet: link it with AddChild (or the manager's AddPanelToList).
  virtual std::unique_ptr<UIWidget> Clone();
  virtual void ReloadImages();
  virtual void RefreshFont();
  virtual void ReservedHook() {}
  virtual bool SaveSpecific(WriteLua& writer);

  // Tree. Linking takes ownership; a refused child (null, no name, a name a sibling has, already
  // linked, this widget's own ancestor, or a tree that would grow past kMaxTreeDepth) is logged and
  // deleted at the next safe point.
  bool AddChild(std::unique_ptr<UIWidget> child);
  // Before the sibling of that name (appended when none has it); without one at the front or end.
  bool InsertChild(std::unique_ptr<UIWidget> child, bool atFront, const std::string& sibling = "");
  // Detaches that very child and frees it at the next safe point; false when it is not a child.
  bool DeleteChild(UIWidget* child);
  // Detaches that very child and gives it to the caller; null when it is not a child.
  std::unique_ptr<UIWidget> TakeChild(UIWidget* child);
  bool RenameWidget(const std::string& newName);
  UIWidget* GetParent() const { return parent_; }
  UIWidget* GetRoot();
  void CollectChildren(std::vector<UIWidget*>& out) const;
  size_t ChildCount() const { return children_.size(); }
  UIWidget* ChildAt(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  UIWidget* GetChild(std::string_view name) const;
  UIWidget* GetWidgetByName(std::string_view name);
  UIWidget* GetWidgetByNameF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  UIWidget* GetWidgetOfType(std::string_view name, int32_t type);
  UIMovieWidget* GetMovieWidgetByName(std::string_view name);
  UIFlashWidget* GetFlashWidgetByName(std::string_view name);
  UIPart2DWidget* GetPartWidgetByName(std::string_view name);
  UIBipedWidget* GetBipedWidgetByName(std::string_view name);
  UIWidget* FindWidgetAt(const math::Vec2& point);
  UIWidget* FindFirstTabStop();
  // Levels below the root (0 for a root) and levels of the subtree (1 for a leaf).
  int32_t Depth() const;
  int32_t Height() const;

  bool GetIsActive() const;
  bool IsVisibleInTree() const;
  bool GetIsVisible() const { return visible; }
  bool IsInteractiveAt(const math::Vec2& point);

  // Geometry and look.
  const math::Vec2& GetPosition() const { return position_; }
  math::Vec2 GetRelativePosition() const;
  const math::Vec2& GetSize() const { return size_; }
  void SetSize(const math::Vec2& size);
  void SetScale(float value) { scale = value; }
  float GetScale() const { return scale; }
  void SetRotation(float value) { rotation = value; }
  float GetRotation() const { return rotation; }
  uint32_t GetColor() const { return colour; }
  void SetTextColor(float r, float g, float b, float a);
  uint32_t GetTextColor() const { return text.color; }
  void SetOverMode(int32_t mode) { overMode = mode; }
  int32_t GetOverMode() const { return overMode; }
  void SetBlockAllEvents(bool flag) { blockAll = flag; }
  void SetIsActive(bool flag) { active = flag; }
  void SetIsVisible(bool flag) { visible = flag; }
  void SetCanDrag(bool flag) { canDrag = flag; }
  bool GetCanDrag() const { return canDrag; }
  void SetFont(const std::string& name) { text.SetFont(name); }
  const std::string& GetFont() const { return text.fontName; }
  std::string GetText() const;
  std::string GetRawText() const;
  void SelectAllText() { text.SelectAll(); }
  void SetCanEdit(bool flag);
  bool GetCanEdit() const { return text.editable; }
  void SetSkinImage(int32_t index, const std::string& file);
  void SetOffImage(const std::string& file) { SetSkinImage(0, file); }
  void SetOverImage(const std::string& file) { SetSkinImage(1, file); }
  void SetClickImage(const std::string& file) { SetSkinImage(2, file); }
  void SetAllImage(const std::string& file);
  void SetSkinElement(const std::string& skinName);
  UISkinElement* GetSkinElement() const { return skin_.get(); }
  bool GetAdditive() const;
  void FitToRect(const math::Vec2& box);
  void FitTextSize();
  void TrimSpaces() { text.TrimSpaces(); }
  bool HasAnimation() const;

  // Events.
  void SetEventScript(int32_t event, const std::string& script);
  const std::string& GetEventScript(int32_t event) const;
  void SetEventHandler(int32_t event, EventHandler handler);
  const EventHandler& GetEventHandler(int32_t event) const;
  bool FireEvent(int32_t event) override;
  static const char* GetEventName(int32_t event);
  bool ProcessMouseOver();
  bool ProcessMouseOff();
  int32_t GetTypeNumber() const { return type; }
  std::string GetType() const;
  static const char* GetTypeName(int32_t type);

  // Animation queue: only the first mover runs.
  void AddMover(std::unique_ptr<UIMover> mover);
  // Every mover jumps to its end without finish scripts; they leave the queue on later ticks.
  void ClearMovers();
  // Every mover goes at once, without finish scripts. One running its finish script on this
  // widget's tick is freed at the next tick instead.
  void DeleteMovers();
  bool HasMovers() const override { return !movers_.empty(); }
  size_t MoverCount() const { return movers_.size(); }
  UIMover* MoverAt(size_t i) const { return i < movers_.size() ? movers_[i].get() : nullptr; }

  const std::string& GetName() const { return name_; }
  WidgetHandle GetHandle() const { return handle_; }
  // True once the widget is detached for deletion: it only waits to be freed.
  bool IsDying() const { return dying_; }
  const std::string& GetSourceFile() const { return sourceFile; }

  // The manager's hooks: a widget leaving its tree (handles of the subtree end) and a widget
  // linked into the panel list.
  void MarkDying();
  void SetLinked(bool flag) { linked_ = flag; }
  bool IsLinked() const { return linked_; }
  void SetParent(UIWidget* parent) { parent_ = parent; }

  UISprite images[kImageCount];
  int32_t state = 0;
  UIText text;
  int32_t type = kTypeWidget;
  std::string tip;
  std::string sourceFile;
  bool over = false;
  bool active = true;
  bool visible = true;
  bool canDrag = false;
  bool playSoundEvent = true;
  bool disableOverSound = false;
  bool disableClickSound = false;
  math::Vec2 uv1{0.0f, 0.0f};
  math::Vec2 uv2{0.0f, 0.0f};
  float rotation = 0.0f;
  float scale = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
  bool entered = false;
  bool left = false;
  bool blockAll = false;
  int32_t overMode = 0;
  std::string next;
  std::string previous;
  bool isPassword = false;
  bool useMask = false;

 protected:
  // Copies the fields a clone takes (not the children).
  void CopyTo(UIWidget& copy) const;
  // The name a clone takes: "Clone_" and a process-wide count.
  static std::string NextCloneName();
  // The loader's child step: builds, links, logs refusals.
  void LoadChildren(const luakit::Object& table, int32_t depth);

  std::string name_;

 private:
  friend class UIManager;
  friend std::unique_ptr<UIWidget> CreateWidgetFromTableAt(const luakit::Object&, UIWidget*, int32_t);

  // Why a child cannot be linked; null when it can.
  const char* RefuseChild(const UIWidget* child) const;
  bool LinkChild(std::unique_ptr<UIWidget> child, size_t at);
  ptrdiff_t IndexOf(const UIWidget* child) const;
  // Keeps the name index right after this widget's own name changed while linked.
  void ReindexName(const std::string& oldName);

  std::vector<std::unique_ptr<UIWidget>> children_;
  // The children by name folded to one case, so finding a sibling by name
  // (every link checks one) does not walk all of them: a panel of many
  // children loads in time linear in their number.
  std::unordered_map<std::string, UIWidget*> childNames_;
  UIWidget* parent_ = nullptr;
  std::string scripts_[kEventCount];
  EventHandler handlers_[kEventCount];
  std::unique_ptr<UISkinElement> skin_;
  std::vector<std::unique_ptr<UIMover>> movers_;
  // Movers deleted while one of them was running; freed by the next Tick.
  std::vector<std::unique_ptr<UIMover>> retiredMovers_;
  UIMover* runningMover_ = nullptr;
  math::Vec2 position_{0.0f, 0.0f};
  math::Vec2 size_{0.0f, 0.0f};
  WidgetHandle handle_;
  bool linked_ = false;
  bool dying_ = false;
  int32_t loadDepth_ = 0;
};

}  // namespace ui
