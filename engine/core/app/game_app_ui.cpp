// GameApp's standard interface: the popups, the main menu and the credits screen, bound to the
// application's settings, profile and quit handlers.
#include <memory>

#include "engine/core/app/app_flow_host.h"
#include "engine/core/app/game_app.h"
#include "engine/gameflow/credit_state.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/gameflow/ui_state.h"
#include "engine/ui/widgets/ui_widget.h"

gameflow::ScreenCamera* GameApp::GetScreenCamera() {
  if (!screenCamera_) screenCamera_ = std::make_unique<AppScreenCamera>(*this);
  return screenCamera_.get();
}

std::unique_ptr<gameflow::UIState> GameApp::CreateMainMenu(gameflow::ScreenCamera* camera) {
  return std::make_unique<gameflow::UIState>(camera, "ui/main_menu.ui", "", "");
}

void GameApp::SetupUI() {
  SetupPopups();
  gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
  gameflow::ScreenCamera* screenCamera = GetScreenCamera();
  BindMainMenu(static_cast<gameflow::UIState*>(flow.AddState("MainMenu", CreateMainMenu(screenCamera))));
  BindCredits(
      static_cast<gameflow::UIState*>(flow.AddState("credits", std::make_unique<gameflow::CreditState>(screenCamera))));
}

void GameApp::SetupPopups() {
  gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
  gameflow::UIPopup* settings = popups.AddPopup("ui/settings.ui", "Resume");
  // Their "btn_ok" closes the language, profile and prompt popups; the new-profile popup closes
  // from its handler once the name is accepted.
  for (const char* file : {"ui/language.ui", "ui/profile.ui", "ui/createprofile.ui", "ui/prompt.ui"})
    popups.AddPopup(file, "btn_ok");
  popups.AddPopup("ui/yesno.ui", "");
  popups.AddPopup("ui/gameui.ui", "");
  if (settings && settings->GetPanel()) SetupSettingsPanel(settings->GetPanel(), true);
  if (gameflow::UIPopup* create = popups.FindPopup("ui/createprofile.ui")) {
    create->SetWidgetCallback("OKWidget", ui::kEventLmbRelease,
                              [this](int32_t, ui::UIWidget*) { OnCreateProfileOk(); });
    // Enter in the name field is the popup's OK, its scripts included: the field takes the key
    // before any console binding could.
    // A box over the popup comes first, though the field keeps the keys: the prompt's OK takes the
    // Enter (as the OK the same Enter would bring the prompt back, and a refused name's prompt never
    // went away), and the Yes/No box waits for its answer.
    create->SetWidgetCallback("Name", ui::kEventTextEnter, [](int32_t, ui::UIWidget* field) {
      ui::UIManager& manager = ui::GetUIMan();
      if (ui::UIWidget* prompt = manager.GetPanel("Prompt"); prompt && prompt->GetIsVisible()) {
        if (ui::UIWidget* ok = prompt->GetWidgetByName("btn_ok")) ok->FireEvent(ui::kEventLmbRelease);
        return;
      }
      if (ui::UIWidget* yesNo = manager.GetPanel("YesNo"); yesNo && yesNo->GetIsVisible()) return;
      ui::UIWidget* root = field ? field->GetRoot() : nullptr;
      if (ui::UIWidget* ok = root ? root->GetWidgetByName("OKWidget") : nullptr) ok->FireEvent(ui::kEventLmbRelease);
    });
  }
}

void GameApp::BindMainMenu(gameflow::UIState* menu) {
  if (menu) {
    menu->AttachPopup("HIGHSCORE", "createprofile", nullptr);
    menu->AttachPopup("CHANGE_USER", "createprofile", nullptr);
    menu->AttachPopup("SETTINGS", "settings", nullptr);
    if (ui::UIWidget* quit = menu->GetWidget("QUIT_GAME"))
      quit->SetEventHandler(ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) { OnQuitRequested(); });
  }
}

void GameApp::BindCredits(gameflow::UIState* credits) {
  if (credits)
    credits->AttachTransition("ReturnWidget", "MainMenu", "", nullptr,
                              [this](gameflow::GameTransition*) { OnSettingsRequested(); });
}
