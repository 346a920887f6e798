// The panel-file factory: keyword to widget kind, and script tables to widget trees.
#include "engine/ui/widgets/widget_factory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "engine/ui/widgets/ui_flash.h"
#include "engine/ui/widgets/ui_movie.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_progress.h"
#include "engine/ui/widgets/ui_verslider.h"
#include "engine/ui/widgets/ui_biped.h"
#include "engine/ui/widgets/ui_calendar.h"
#include "engine/ui/widgets/ui_graph.h"
#include "engine/ui/widgets/ui_polyline.h"
#include "engine/ui/widgets/ui_particle.h"
#include "engine/ui/widgets/ui_drag.h"
#include "engine/ui/widgets/ui_dropdown.h"
#include "engine/ui/widgets/ui_list.h"
#include "engine/ui/widgets/ui_multiline.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Maps keywords to widget classes and builds a widget from a script table. CreateWidgetFromTableAt
// checks the depth and looks for cycles, has CreateWidget make an empty widget of the right kind,
// then lets Load fill it in. The chain of open tables is shared by all calls and holds a table
// only while its Load runs. The type number is the index into this array, so the order must match
// the type constants, and the words are also what Save writes as Type.
const char* const kTypeKeywords[kTypeCount] = {
    "widget",  "progress", "slider",   "verslider", "dropdown", "multiline",  "checkbox", "flash", "movie",
    "partsys", "part2d",   "calendar", "graph",     "polyline", "flexeffect", "list",     "biped", "drag"};

// The tables being built, outermost first: a table met again inside itself is a cycle.
std::vector<const void*>& LoadChain() {
  static std::vector<const void*> chain;
  return chain;
}

}  // namespace

const char* UIWidget::GetTypeName(int32_t number) {
  // A number out of range yields the plain keyword, so there is no null to check for.
  return number >= 0 && number < kTypeCount ? kTypeKeywords[number] : "widget";
}

std::string UIWidget::GetType() const { return GetTypeName(type); }

int32_t TypeFromKeyword(std::string_view keyword) {
  // The table is in lower case, so "Widget", the default when a table has no Type, matches
  // "widget".
  const std::string lower = ToLowerAscii(keyword);
  for (int32_t i = 0; i < kTypeCount; ++i)
    if (lower == kTypeKeywords[i]) return i;
  return -1;
}

std::unique_ptr<UIWidget> CreateWidget(UIWidget* parent, std::string_view keyword) {
  const int32_t number = TypeFromKeyword(keyword);
  switch (number) {
    // An unknown word builds a plain widget, so a misspelt Type still loads with its base keys.
    case -1:
    case kTypeWidget:
    case kTypePartSys: return std::make_unique<UIWidget>(parent, "");
    case kTypeMovie: return std::make_unique<UIMovieWidget>(parent, "");
    case kTypeFlash: return std::make_unique<UIFlashWidget>(parent, "");
    case kTypeProgress: return std::make_unique<UIProgress>(parent, "");
    case kTypeSlider: return std::make_unique<UISlider>(parent, "");
    case kTypeVerSlider: return std::make_unique<UIVerSlider>(parent, "");
    case kTypeCheckBox: return std::make_unique<UICheckBox>(parent, "");
    case kTypePart2D: return std::make_unique<UIPart2DWidget>(parent, "");
    case kTypeBiped: return std::make_unique<UIBipedWidget>(parent, "");
    case kTypeCalendar: return std::make_unique<UICalendar>(parent, "");
    case kTypeGraph: return std::make_unique<UIGraph>(parent, "");
    case kTypePolyLine: return std::make_unique<UIPolyLine>(parent, "");
    case kTypeDropDown: return std::make_unique<UIDropDown>(parent, "");
    case kTypeMultiLine: return std::make_unique<UIMultiLine>(parent, "");
    case kTypeList: return std::make_unique<UIListWidget>(parent, "", UIListWidget::kTable, UIListWidget::kFactoryFlags);
    case kTypeDrag: return std::make_unique<UIDragWidget>(parent, "");
    case kTypeFlexEffect: return std::make_unique<UIFlexEffect>(parent, "");
    // Reached by a keyword that is in the table but has no case above; the null makes the caller
    // drop that table.
    default:
      // Each kind joins here as its class is built.
      LOG_ERROR("Widget type " << UIWidget::GetTypeName(number) << " is not available in this build");
      return nullptr;
  }
}

std::unique_ptr<UIWidget> CreateWidgetFromTable(const luakit::Object& table, UIWidget* parent) {
  // A widget under a parent at depth 2 is built at depth 3; without a parent the count starts at
  // 0.
  return CreateWidgetFromTableAt(table, parent, parent ? parent->Depth() + 1 : 0);
}

std::unique_ptr<UIWidget> CreateWidgetFromTableAt(const luakit::Object& table, UIWidget* parent, int32_t depth) {
  if (!table.IsTable()) return nullptr;
  // Depth counts from 0, so the deepest level accepted is kMaxTreeDepth - 1.
  if (depth >= UIWidget::kMaxTreeDepth) {
    LOG_ERROR("Widget table nested deeper than " << UIWidget::kMaxTreeDepth << " levels refused");
    return nullptr;
  }
  std::vector<const void*>& chain = LoadChain();
  const void* identity = ScriptTableIdentity(table);
  // Only the tables still open are compared, so one table used for two siblings is accepted, while
  // one inside itself is refused before it can recurse.
  if (identity && std::find(chain.begin(), chain.end(), identity) != chain.end()) {
    LOG_ERROR("Widget table that contains itself refused");
    return nullptr;
  }
  std::unique_ptr<UIWidget> widget = CreateWidget(parent, script::GetString(table, "Type", "Widget"));
  if (!widget) return nullptr;
  // Pushed even when the identity is null, so that the pop below matches; the null check above
  // keeps such entries from being found.
  chain.push_back(identity);
  // Must be set before Load, which passes it on to LoadChildren.
  widget->loadDepth_ = depth;
  const bool loaded = widget->Load(table);
  // Popped before the result is looked at, so a failed load does not leave its table on the chain
  // and have it refused next time.
  chain.pop_back();
  if (!loaded) {
    // Marked while it still exists; the unique_ptr destroys the widget on return.
    widget->MarkDying();
    return nullptr;
  }
  return widget;
}

}  // namespace ui
