// The panel-file factory: widget kinds by keyword, and widget trees from script tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/ui/widgets/ui_widget.h"

namespace luakit {
class Object;
}

namespace ui {

// The type number of a keyword (any letter case); -1 for a word that names no kind.
int32_t TypeFromKeyword(std::string_view keyword);

// A widget of the kind named by keyword, with an empty name, not linked. A word that names no kind
// builds a plain widget. A kind that this build does not provide is refused with a log line (null).
std::unique_ptr<UIWidget> CreateWidget(UIWidget* parent, std::string_view keyword);

// Null when the value is not a table, its kind is refused, its Load fails, or it nests deeper than
// UIWidget::kMaxTreeDepth or contains itself (both logged).
std::unique_ptr<UIWidget> CreateWidgetFromTable(const luakit::Object& table, UIWidget* parent);
// The same for a table found at depth levels below the panel's table.
std::unique_ptr<UIWidget> CreateWidgetFromTableAt(const luakit::Object& table, UIWidget* parent, int32_t depth);

// The identity of a script table (its address in its state); null for anything else.
const void* ScriptTableIdentity(const luakit::Object& table);

}  // namespace ui
