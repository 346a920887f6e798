// well::HelpManager: queueing hints, showing them one at a time, and ending them.
#include "engine/ui/help/help_manager.h"

#include <cstdio>

#include "engine/core/base/log/log.h"
#include "engine/ui/manager/ui_manager.h"

namespace well {
namespace {

// Hint requests wait in a first-in, first-out list and reach the screen one at a time through a
// popup that the game creates. Both QueueHint forms end in Queue, which adds the request and at
// once tries ShowNext. Update tries it again whenever the popup reports itself expired. ShowNext
// opens a hint only while the popup is closed, so calling it early leaves the list untouched.
void PlaySound(const std::string& name) {
  if (ui::UIManager* manager = ui::UIManager::Existing()) manager->PlaySound(name);
}

}  // namespace

HelpManager::HelpManager() = default;
HelpManager::~HelpManager() = default;

std::string HelpManager::GetHintKey(int32_t id) {
  char key[32];
  // Keys count from one and have at least two digits: id 0 gives HINT_01, id 8 gives HINT_09 and
  // id 9 gives HINT_10.
  std::snprintf(key, sizeof key, id < 9 ? "HINT_0%i" : "HINT_%i", id + 1);
  return key;
}

void HelpManager::Queue(const HintRequest& request) {
  if (!IsAllowed(request.id)) return;
  if (!popup) CreatePopup();
  queue.push_back(request);
  ShowNext();
  PlaySound("HINT_OPEN");
}

void HelpManager::QueueHint(int32_t id, const math::Vec2& cornerA, const math::Vec2& cornerB) {
  HintRequest request;
  request.id = id;
  request.cornerA = cornerA;
  request.cornerB = cornerB;
  Queue(request);
}

void HelpManager::QueueHint(int32_t id, ui::UIWidget* target) {
  if (!target) {
    LOG_WARNING("Hint " << id << " asked for without a widget to point at");
    return;
  }
  HintRequest request;
  request.id = id;
  // The handle is kept instead of the pointer, because the widget may be deleted while the request
  // waits.
  request.target = target->GetHandle();
  request.hasTarget = true;
  Queue(request);
}

void HelpManager::ShowNext() {
  while (popup && popup->GetState() == AbstractHelp::kClosed && !queue.empty()) {
    // A copy, since the erase below destroys the element at the front.
    HintRequest request = queue.front();
    queue.erase(queue.begin());
    // Asked again because the answer may have changed since Queue asked; a refused request is
    // dropped and the loop goes on to the next.
    if (!IsAllowed(request.id)) continue;
    if (request.hasTarget) {
      ui::UIWidget* widget = ui::ResolveWidget(request.target);
      if (!widget) {
        LOG_WARNING("Hint " << request.id << " dropped: the widget it points at no longer exists");
        continue;
      }
      request.cornerA = widget->GetPosition();
      request.cornerB = widget->GetPosition() + widget->GetSize();
    }
    popup->Open(request.cornerA, request.cornerB, GetHintKey(request.id));
    PlaySound("hint_up");
    RecordShown(request.id);
    return;
  }
}

void HelpManager::Update() {
  if (!popup || !popup->IsExpired()) return;
  // Only a shown hint is ended: a closed popup sent to close again would fade its old hint out
  // once more, and again each time that ends.
  if (popup->GetState() == AbstractHelp::kOpen) {
    // With another hint waiting the popup is closed at once, because ShowNext below opens nothing
    // until the state is kClosed.
    if (!queue.empty()) {
      popup->CloseNow();
    } else {
      popup->Close();
      PlaySound("hint_close");
    }
  }
  ShowNext();
}

bool HelpManager::IsPopupOpen() const { return popup && popup->GetState() != AbstractHelp::kClosed; }

void HelpManager::UpdatePopup(float dt) {
  if (popup) popup->Update(dt);
}

void HelpManager::RenderPopup(const math::Vec2& offset) {
  if (popup) popup->Render(offset);
}

void HelpManager::ClosePopupNow() {
  if (popup) popup->CloseNow();
}

}  // namespace well
