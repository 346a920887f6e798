/*
 * Presents the win announcement on a prepared panel and hands over to the summary popup when it
 * ends. Open looks the widgets up once, keeps them as handles, remembers where the text container
 * rests and starts the fade and the slide. Update advances the falling decorations and watches for
 * the end of the outgoing slide, while drawing comes through a helper widget in the panel that
 * calls back into the popup. A close click just marks the popup as leaving and starts the outgoing
 * animations; closing is set later, once the container has stopped.
 */
#include "game/screens/victory.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_mover.h"
#include "game/economy/level_data.h"

namespace {
constexpr float kSlideSeconds = 0.25f;
constexpr float kSlideDelay = 1.0f;
}  // namespace

VDAVictoryUIHelper::VDAVictoryUIHelper(ui::UIWidget* owner) : ui::UIWidget(owner, kName) {}

// Decorations follow the helper's own draw and are skipped when the base class drew nothing or
// when the popup has gone and cleared the pointer.
bool VDAVictoryUIHelper::Render(bool force) {
  const bool drew = ui::UIWidget::Render(force);
  if (drew && popup) popup->RenderDecorations();
  return drew;
}

VDAVictoryPopup::VDAVictoryPopup(HudSource* island, VDAWinHost* host, const VDA_LEVEL_DATA* level)
    : VDAUIPopup(island, "victory"), host_(host), level_(level) {
  // The first wave falls on the first update.
  wave_.duration = 1.0f;
  wave_.remaining = -1.0f;
}

// The widgets may outlive the popup, so the links back to it are cut here: the close handler
// captures this, and the helper holds a raw pointer. The container returns to its resting place so
// that the next Open reads the right home position.
VDAVictoryPopup::~VDAVictoryPopup() {
  if (ui::UIWidget* container = Container()) container->SetPosition(home_);
  if (ui::UIWidget* close = ui::ResolveWidget(closeButton_)) close->SetEventHandler(ui::kEventLmbRelease, nullptr);
  if (auto* helper = dynamic_cast<VDAVictoryUIHelper*>(ui::ResolveWidget(helper_))) helper->popup = nullptr;
}

void VDAVictoryPopup::Open() {
  ui::UIWidget* panel = Panel();
  if (!panel) {
    closing = true;
    return;
  }
  auto bind = [panel](const char* name, ui::WidgetHandle& out) {
    ui::UIWidget* widget = FindInPanel(panel, name);
    out = widget ? widget->GetHandle() : ui::WidgetHandle();
    return widget;
  };
  const std::string name = level_ ? level_->Name : std::string();
  if (ui::UIWidget* bg = bind("victory_bg", background_)) {
    bg->SetOffImage(name + "_goal_bg");
    // Fully transparent from the start, so the image cannot show at full strength before the fade
    // takes hold.
    bg->SetColor(1.0f, 1.0f, 1.0f, 0.0f);
    ui::AddUIXFade(bg, 0.0f, 1.0f, math::Vec2(0.0f, 1.0f));
  }
  if (ui::UIWidget* text = bind("victory_text", text_)) text->SetText(level_ ? level_->WinText : std::string());
  if (ui::UIWidget* close = bind("btn_close", closeButton_))
    close->SetEventHandler(ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) { OnCloseClicked(this); });
  // A helper left in the panel by an earlier popup is taken over, which keeps the decorations from
  // being drawn through two helpers.
  auto* helper = dynamic_cast<VDAVictoryUIHelper*>(FindInPanel(panel, VDAVictoryUIHelper::kName));
  if (!helper) {
    auto made = std::make_unique<VDAVictoryUIHelper>(panel);
    helper = made.get();
    if (!panel->InsertChild(std::move(made), true)) helper = nullptr;
  }
  if (helper) {
    helper->popup = this;
    helper_ = helper->GetHandle();
  }
  panel->SetIsVisible(true);
  ui::GetUIMan().PushPanelToFront(panel);
  if (ui::UIWidget* container = bind("victorytextcontainer", container_)) {
    // The order matters: home_ is read before the container moves, and LayoutText changes the
    // height that the start position depends on. A container 0.3 tall starts at y = -0.6, waits
    // one second, then slides home in a quarter of a second.
    home_ = container->GetRelativePosition();
    LayoutText();
    container->SetIsVisible(true);
    container->SetPosition(math::Vec2(home_.x, -2.0f * container->GetSize().y));
    ui::AddUIPan(container, kSlideDelay, kSlideSeconds, home_);
  }
  if (host_) host_->PlaySting(kStingLevelComplete);
}

// Grows or shrinks the container and shifts the close button by the same amount as the text box.
// With a box going from 0.10 to 0.16, a container of 0.30 becomes 0.36 and the button moves down
// 0.06. The old sizes are read first because the later ones are differences from them.
void VDAVictoryPopup::LayoutText() {
  ui::UIWidget* text = ui::ResolveWidget(text_);
  ui::UIWidget* container = Container();
  if (!text || !level_) return;
  if (lang::StrMan::Instance().GetText(level_->WinText).empty()) return;
  const float containerHeight = container ? container->GetSize().y : 0.0f;
  const float textHeight = text->GetSize().y;
  ui::UIWidget* close = ui::ResolveWidget(closeButton_);
  const math::Vec2 closeAt = close ? close->GetRelativePosition() : math::Vec2();
  if (!text->text.GetFont()) return;
  // The text is measured inside its own box, so the width stays and the height follows the lines.
  const float height = text->text.textSize.y + 2.0f * text->text.border.y;
  text->SetSize(math::Vec2(text->GetSize().x, height));
  if (container) container->SetSize(math::Vec2(container->GetSize().x, height + containerHeight - textHeight));
  if (close) close->SetPosition(math::Vec2(closeAt.x, closeAt.y + height - textHeight));
}

void VDAVictoryPopup::UpdateDecorations(float dt) {
  wave_.Update(dt);
  if (wave_.remaining < 0.0f) {
    num::Random& random = num::Random::Instance();
    if (images_.empty()) {
      images_.resize(kDecorImages);
      for (int32_t i = 0; i < kDecorImages; ++i)
        images_[i].Create("victory_decor_00" + std::to_string(i + 1), math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f),
                          false);
    }
    // Gives 2 to 8 decorations, with 5 the likeliest; a pick whose image is missing is dropped, so
    // a wave can be smaller.
    const int n = std::rand() % 4 + std::rand() % 4 + 2;
    for (int i = 0; i < n; ++i) {
      const ui::UISprite& image = images_[std::rand() % kDecorImages];
      if (!image.HasImage()) continue;
      auto decoration = std::make_unique<Decoration>();
      decoration->sprite = image;
      // Starts exactly one sprite height above the top edge, so it enters the screen gradually.
      decoration->position.y = -decoration->sprite.GetSize(1.0f).y;
      decoration->spin = random.Float(45.0f, 180.0f);
      if (std::rand() % 2 == 0) decoration->spin = -decoration->spin;
      decoration->position.x = random.Float(0.0f, 1.0f);
      decoration->angle = random.Float(0.0f, 359.0f);
      decorations_.push_back(std::move(decoration));
    }
    wave_.duration = wave_.remaining = random.Float(0.5f, 1.5f);
  }
  // Runs backwards so that erasing an entry does not shift one that is still to be visited.
  for (size_t i = decorations_.size(); i-- > 0;) {
    Decoration& d = *decorations_[i];
    // Speed grows by 0.2 screen heights per second squared, so falling one full screen height from
    // rest takes about 3.2 seconds.
    d.fallSpeed += 0.2f * dt;
    d.position.y += d.fallSpeed * dt;
    if (d.position.y >= 1.0f) {
      decorations_.erase(decorations_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    d.angle += d.spin * dt;
    // A huge dt would loop long here; fmod keeps the angle in range in one step.
    d.angle = std::fmod(d.angle, 360.0f);
    // fmod keeps the sign, so a backward spin can leave -30, which becomes 330 here.
    if (d.angle < 0.0f) d.angle += 360.0f;
    d.sprite.Animate(dt);
  }
}

void VDAVictoryPopup::RenderDecorations() {
  for (auto& d : decorations_) {
    const math::Vec2 size = d->sprite.GetSize(1.0f);
    // The stored position is the top-left corner; adding half the size gives the centre that the
    // rotated sprite is placed by.
    d->sprite.SetRect(d->position + size * 0.5f, size, d->angle, 1.0f, 0xFFFFFFFFu);
    d->sprite.RenderRotated();
  }
}

bool VDAVictoryPopup::ContainerMoving() const {
  ui::UIWidget* container = Container();
  return container && container->HasAnimation();
}

void VDAVictoryPopup::Update(float dt) {
  UpdateDecorations(dt);
  // Closing waits for the outgoing slide; without a container nothing moves, so it follows on the
  // next update.
  if (leaving_ && !closing && !ContainerMoving()) {
    if (ui::UIWidget* container = Container()) container->SetIsVisible(false);
    closing = true;
  }
}

bool VDAVictoryPopup::IsDone() { return !ContainerMoving() && VDAUIPopup::IsDone(); }

// Clicks are ignored while the container is sliding or the popup is already leaving, so a second
// click cannot start another pan.
void VDAVictoryPopup::OnCloseClicked(VDAVictoryPopup* self) {
  if (self->leaving_ || self->ContainerMoving()) return;
  self->leaving_ = true;
  if (ui::UIWidget* container = self->Container())
    ui::AddUIPan(container, 0.0f, kSlideSeconds, math::Vec2(self->home_.x, -2.0f * container->GetSize().y));
  if (ui::UIWidget* bg = ui::ResolveWidget(self->background_)) ui::AddUIXFade(bg, 0.0f, 0.5f, math::Vec2(1.0f, 0.0f));
}

// Stops the remaining animations before the popup goes, then queues the summary, which happens
// even when the panel was not found.
void VDAVictoryPopup::Close() {
  if (ui::UIWidget* panel = Panel()) {
    panel->DeleteMovers();
    panel->SetIsVisible(false);
  }
  if (ui::UIWidget* container = Container()) container->DeleteMovers();
  if (host_) host_->PushPopup(std::make_unique<VDAMapSummaryUI>(island, host_));
}
