// The screens' own hold on a level: record, HUD, notices and the day clock.
#include "game/screens/plain_island.h"

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "game/economy/level_data.h"
#include "game/shell/constants.h"

// The island passes itself as the NoticeHost, so the manager holds a plain pointer back to this
// object and must not outlive it.
PlainIsland::PlainIsland() : notices_(std::make_unique<VDAEventManager>(this)) {}

PlainIsland::~PlainIsland() {
  // DestroyHud clears the notices through notices_, so the manager goes after it; the other way
  // round its null test would skip that clearing.
  DestroyHud();
  notices_.reset();
}

// Calling this again keeps the existing HUD and just writes the current figures into it.
void PlainIsland::CreateHud() {
  if (!hud_) {
    hud_ = std::make_unique<VDAUI>(this);
    hud_->Load();
  }
  RefreshHud();
}

void PlainIsland::RefreshHud() {
  if (!hud_) return;
  hud_->SetScrollArrows(false, false, false, false);
  hud_->SetFunds(gold_, true);
  hud_->SetWood(wood_, true);
  hud_->UpdateGameSpeedButton(speed_);
  if (level_) hud_->SetLevelName(level_->Desc);
}

void PlainIsland::DestroyHud() {
  if (notices_) notices_->Clear();
  if (!hud_) return;
  hud_->Hide();
  hud_.reset();
}

bool PlainIsland::Load(const std::string& levelName) {
  // An unknown name leaves level_ null, while the goods and the clock keep their earlier values.
  level_ = GetLevelData().Find(levelName);
  if (!level_) {
    LOG_ERROR("No level named " << levelName << " in the level table");
    return false;
  }
  gold_ = wood_ = 0;
  // The starting goods end at the first empty name.
  for (int i = 0; i < 5 && !level_->Res[i].empty(); ++i) {
    // Names other than these two are passed over, and when a name occurs twice the later count
    // wins.
    if (EqualsIgnoreCase(level_->Res[i], "Gold")) gold_ = level_->Count[i];
    if (EqualsIgnoreCase(level_->Res[i], "Wood")) wood_ = level_->Count[i];
  }
  days_ = 0;
  timeOfDay_ = 0.0f;
  RefreshHud();
  if (hud_) {
    ui::UIWidget* screen = hud_->GameScreen();
    ui::UIWidget* name = screen ? screen->GetWidgetByName("level_name") : nullptr;
    ui::UIWidget* gold = hud_->Bound(VDAUI::kGoldAmount);
    LOG_COMMENT("Level " << levelName << " loaded; the HUD shows " << (name ? name->GetText() : std::string("no name"))
                         << " with " << (gold ? gold->GetText() : std::string("no")) << " gold");
  }
  return true;
}

void PlainIsland::Update(float dt) {
  const VDAConstants& constants = GetConstant();
  const float dayLength =
      static_cast<float>(constants.GetInt("TimeUnit")) * static_cast<float>(constants.GetInt("DayUnits"));
  timeOfDay_ += dt;
  // At most one day passes per call, and the rest of the time carries over: with a day of 60, 59.5
  // plus a dt of 1 gives the next day at 0.5. A day length of zero lets the time grow without
  // counting days.
  if (dayLength > 0.0f && timeOfDay_ >= dayLength) {
    timeOfDay_ -= dayLength;
    ++days_;
  }
  notices_->Update(dt);
  if (!hud_) return;
  hud_->SetFunds(gold_, false);
  hud_->SetWood(wood_, false);
  hud_->Update(dt);
}

void PlainIsland::RenderInterface() {
  // Notices are refreshed even without a HUD, and before the HUD draws.
  notices_->RefreshAll();
  if (hud_) hud_->Render();
}

void PlainIsland::AddVisiblePanel(const std::string& name, const std::string& command, bool modal) {
  if (hud_) hud_->AddVisiblePanel(name, command, modal);
}
void PlainIsland::RemoveVisiblePanel(const std::string& name) {
  if (hud_) hud_->RemoveVisiblePanel(name);
}
void PlainIsland::ClearVisiblePanels(bool runCommands) {
  if (hud_) hud_->ClearVisiblePanels(runCommands);
}
