// The running game's wiring of the island: its living parts, the economy it drives, the
// profile's saved island and the island as scripts see it.
#include "engine/core/app/game_app.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/gameflow/ui_popup.h"
#include "game/economy/profile_store.h"
#include "game/screens/glade_island.h"
#include "game/world/glade_living.h"
#include "game/world/glade_save.h"

namespace {

// A game that is ending draws no more frames, so a prompt would never be seen: the window's own
// message box says it before the game goes.
void TellTheIslandWasNotSaved() {
  GameApp* app = GameApp::Get();
  // The island's word says the store was not written: the menu's would only say it again.
  if (app) app->NoteUnsavedStoreTold();
  // The app's own: the handler stops answering WindowHandler::Get() once a quit is asked for.
  WindowHandler* window = app ? app->GetHandler() : nullptr;
  if (app && app->IsQuitting() && window) {
    const lang::StrMan& strings = lang::StrMan::Instance();
    window->ShowMessage(WideToUtf8(strings.GetText("SAVE_FAILED")), WideToUtf8(strings.GetText("SAVE_FAILED_TXT")));
    LOG_COMMENT("The player is told the island was not saved, as the game ends");
    return;
  }
  gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
  if (popups.FindPopup("Prompt") && popups.ShowPrompt("SAVE_FAILED", "SAVE_FAILED_TXT", "OK", nullptr))
    LOG_COMMENT("The player is told the island was not saved");
}

}  // namespace

void GladeIsland::WireRunningGame() {
  living_ = std::make_unique<GladeLiving>(glade_);
  glade_.UseGlobalEconomy();
}

void GladeIsland::AttachProfile() {
  glade_.AttachSaveBook(GetGameRMS());
  if (IslandSaveBook* book = glade_.SaveBook()) book->AddParticipant(living_.get());
}

void GladeIsland::UnwireRunningGame() {
  // Leaving the level writes the island into the profile, and the profile to disk, so a game
  // that ends badly later keeps it. The island would write itself as it goes, but its critters and
  // clock are saved through the living parts, which go first.
  if (glade_.IsStarted() && !glade_.IsEditorOpen() && glade_.SaveBook()) {
    glade_.SaveToRMS();
    VDAGameRMS* store = GetGameRMS();
    if (store && store->ProfileValid() && !store->Save()) {
      LOG_ERROR("Island: the profile store could not be written");
      // Told whenever it was the disk that refused (a store kept in place unsaved was told at the
      // start): the next start would bring back the island as it was before this game.
      if (!store->SaveHeld()) TellTheIslandWasNotSaved();
    }
  }
  glade_.AttachSaveBook(nullptr);
  living_.reset();
}
