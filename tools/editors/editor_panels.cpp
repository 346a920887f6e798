// The editor's side panels over the UI manager's panels "editor_panel" and "editor_selection".
#include "tools/editors/editor_panels.h"

#include <algorithm>
#include <set>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/file_list.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"
#include "tools/editors/editor_frame.h"

namespace editor {

namespace {

// Backs the editor's side panels with widgets that belong to the UI manager, so a panel object
// only borrows its widget and hides it when it goes. Names gathered from mounted folders, the disk
// and the archive, or read from a sprite set, fill the entries; Refresh then lays the entries from
// the scroll position onward over the numbered rows and gives each row its click handler. A click
// hands the entry to the owning brush and sets a flag, and the next Update hides the panel. Rows
// must be looked up before Refresh can show anything.
ui::UIWidget* FindOrLoadPanel(const char* name, const char* file) {
  ui::UIManager& manager = ui::GetUIMan();
  if (ui::UIWidget* panel = manager.GetPanel(name)) return panel;
  return manager.AddPanel(file);
}

void SetHandler(ui::UIWidget* widget, ui::EventHandler handler) {
  if (widget) widget->SetEventHandler(ui::kEventLmbRelease, std::move(handler));
}

}  // namespace

// Gathers names in order of precedence, so when two sources hold the same file the spelling found
// first is the one returned.
std::vector<std::string> ListContentFiles(const std::string& pattern) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  auto add = [&](const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    // The lower-case key makes "ui/A.ui" and "ui/a.ui" one file; only the key is folded, the name
    // keeps its own case.
    if (seen.insert(key).second) out.push_back(name);
  };
  // Saved files of the developer folders first: they are what the game reads.
  for (const std::string& folder : vfs::FileSystem::Instance().MountedFolders()) {
    script::FileList list;
    list.Build(folder + "/" + pattern);
    // The names carry the mounted folder in front, which is cut off so they compare equal to those
    // of the other sources: with folder "dev", "dev/ui/a.ui" loses four characters and becomes
    // "ui/a.ui".
    for (int32_t i = 0; i < list.GetFileC(); ++i)
      if (!list.IsDirectory(i)) add(list.GetFileName(i).substr(folder.size() + 1));
  }
  script::FileList disk;
  disk.Build(pattern);
  for (int32_t i = 0; i < disk.GetFileC(); ++i)
    if (!disk.IsDirectory(i)) add(disk.GetFileName(i));
  // The archive is not on the disk; its names are matched by folder and extension.
  const size_t slash = pattern.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  // Only a plain "*.ext" leaf can be asked of the archive: "*.ui" passes "ui" on, while "a*.ui" or
  // "*.*" skips the archive and returns disk names alone.
  if (leaf.rfind("*.", 0) == 0 && leaf.find_first_of("*?", 2) == std::string::npos) {
    std::vector<std::string> packed;
    vfs::FileSystem::Instance().ListFiles(packed, folder, leaf.substr(2));
    for (const std::string& name : packed) add(name);
  }
  return out;
}

// ---- EditorPanel ----

EditorPanel::EditorPanel(EditorBrush* brush, std::string panelTitle)
    : owner(brush), shown(!panelTitle.empty()), title(std::move(panelTitle)) {}

EditorPanel::~EditorPanel() {
  if (widget) widget->SetIsVisible(false);
}

void EditorPanel::Hide() {
  if (widget) widget->SetIsVisible(false);
}

bool EditorPanel::IsVisible() const { return widget && widget->GetIsVisible(); }

void EditorPanel::SetVisible(bool flag) {
  if (!widget) return;
  widget->SetIsVisible(flag);
  if (flag) ui::GetUIMan().PushPanelToFront(widget);
}

// ---- rows ----

EditorRowPanel::EditorRowPanel(EditorBrush* brush, std::string panelTitle, const char* panelName,
                               const char* panelFile, int32_t rowCount, int32_t step)
    : EditorPanel(brush, std::move(panelTitle)), rowCount_(rowCount), step_(step) {
  // Only the widget is fetched here. Refresh calls ShowEntry and ShowEmpty, which are pure at this
  // level, so filling the rows has to wait for the derived class.
  widget = FindOrLoadPanel(panelName, panelFile);
}

// Panels of one kind share a single widget, found by name. An old panel must therefore be
// destroyed before its successor is built, or this would strip the successor's handlers and the
// base destructor would hide its widget.
EditorRowPanel::~EditorRowPanel() {
  if (!widget) return;
  // The panel stays with the UI manager; nothing of it may call into this object again.
  for (const char* name : {"ArrowUp", "ArrowDown", "Exit"}) SetHandler(widget->GetWidgetByName(name), nullptr);
  for (ui::UIWidget* row : rows) SetHandler(row, nullptr);
}

void EditorRowPanel::FindRows() {
  // The vector gets its full length even without a widget; Refresh skips the rows that stay null.
  // Widget names count from 1, so rows[0] is "Entry1".
  rows.assign(static_cast<size_t>(rowCount_), nullptr);
  if (!widget) return;
  for (int32_t i = 0; i < rowCount_; ++i) rows[static_cast<size_t>(i)] = widget->GetWidgetByNameF("Entry%i", i + 1);
}

void EditorRowPanel::SetArrowHandlers() {
  if (!widget) return;
  SetHandler(widget->GetWidgetByName("ArrowUp"), [this](int32_t, ui::UIWidget*) { Scroll(-1); });
  SetHandler(widget->GetWidgetByName("ArrowDown"), [this](int32_t, ui::UIWidget*) { Scroll(1); });
  SetHandler(widget->GetWidgetByName("Exit"), [this](int32_t, ui::UIWidget*) { OnExit(); });
}

// Runs a frame step after the click, and resets both flags so that a panel shown again does not
// hide at once.
void EditorRowPanel::Update() {
  if (!picked && !leaving_) return;
  picked = false;
  leaving_ = false;
  Hide();
}

// Only the sign of direction counts; the distance is step_. The clamp keeps the last page full:
// with 40 entries, 36 rows and a step of 6, scrolling down from 0 gives 6, cut to 4, and scrolling
// up again gives -2, raised to 0.
void EditorRowPanel::Scroll(int direction) {
  scroll = direction < 0 ? scroll - step_ : scroll + step_;
  const int32_t last = std::max(0, static_cast<int32_t>(entries.size()) - rowCount_);
  scroll = std::clamp(scroll, 0, last);
  Refresh();
}

void EditorRowPanel::Refresh() {
  for (size_t i = 0; i < rows.size(); ++i) {
    ui::UIWidget* row = rows[i];
    if (!row) continue;
    const size_t at = static_cast<size_t>(scroll) + i;
    if (at < entries.size()) {
      ShowEntry(*row, entries[at]);
      SetHandler(row, [this, at](int32_t, ui::UIWidget*) {
        // The handler holds an index, not a name, and the entries may have shrunk since the row
        // was set up.
        if (at >= entries.size()) return;
        // A copy, because Pick may refill the entries and a reference into the vector would then
        // dangle. The panel itself must outlive Pick, since picked is written afterwards.
        const std::string entry = entries[at];
        if (owner) owner->Pick(entry);
        picked = true;
      });
    } else {
      ShowEmpty(*row);
      SetHandler(row, [this](int32_t, ui::UIWidget*) { OnEmptyRow(); });
    }
  }
}

// ---- sprite panel ----

EditorSpritePanel::EditorSpritePanel(EditorBrush* brush, const std::string& panelTitle)
    : EditorRowPanel(brush, panelTitle, "editor_panel", "ui/editor_panel.ui", kRows, 6) {
  if (!widget) return;
  ui::GetUIMan().PushPanelToFront(widget);
  SetArrowHandlers();
  // The rows are only looked up here; their images and click handlers come with the first Refresh,
  // once a sprite set or files are loaded.
  FindRows();
  SetVisible(true);
}

void EditorSpritePanel::Show(bool flag) {
  shown = flag;
  SetVisible(true);
}

void EditorSpritePanel::ShowEntry(ui::UIWidget& row, const std::string& entry) { row.SetSkinImage(0, entry); }

// A blank image: the row shows nothing and loads nothing.
void EditorSpritePanel::ShowEmpty(ui::UIWidget& row) { row.SetSkinImage(0, ""); }

void EditorSpritePanel::LoadSpriteSet(const std::string& file, bool clear) {
  // The old entries go before the file is read, so with clear set a failed load ends with an empty
  // list; without it they stay.
  if (clear) Clear();
  // Sprite sets are data: they run where nothing beyond their own tables is reachable.
  script::StatePtr state = script::CreateDataState();
  if (state && script::LoadScriptFile(state.get(), file)) {
    const luakit::Object sprites = script::GetGlobal(state.get(), "Sprites");
    if (sprites.IsTable()) {
      const int count = sprites.GetCount();
      // Lua arrays count from 1, so the loop includes count itself.
      for (int i = 1; i <= count; ++i) entries.push_back(script::GetString(sprites.GetByIndex(i), "Name", ""));
    }
  } else {
    LOG_ERROR("Unable to load Script from " << file << "!");
  }
  // Runs after a failure too, so the rows match the entries even when these were just cleared.
  Refresh();
}

void EditorSpritePanel::AddFiles(const std::string& pattern, bool clear) {
  if (clear) Clear();
  for (const std::string& name : ListContentFiles(pattern)) entries.push_back(name);
  Refresh();
}

// ---- list panel ----

EditorListPanel::EditorListPanel(EditorBrush* brush, const std::string& panelTitle)
    : EditorRowPanel(brush, panelTitle, "editor_selection", "ui/editor_selection.ui", kRows, 1) {
  if (widget) widget->SetText(title);
  Show(shown);
}

void EditorListPanel::Show(bool flag) {
  shown = flag;
  if (!widget) return;
  SetVisible(true);
  SetArrowHandlers();
  // Has to precede Refresh, which walks the rows. While there are no entries, as during
  // construction, Refresh gives each row found the handler that closes the panel.
  FindRows();
  Refresh();
}

void EditorListPanel::ShowEntry(ui::UIWidget& row, const std::string& entry) { row.SetText(entry); }

void EditorListPanel::ShowEmpty(ui::UIWidget& row) { row.SetText(""); }

// Leaving the list also ends its brush: done is only a mark for whoever polls IsDone, and nothing
// is deleted inside the click handler.
void EditorListPanel::Close() {
  HideAtUpdate();
  if (owner) owner->done = true;
}

void EditorListPanel::AddFiles(const std::string& pattern, bool baseNamesOnly) {
  Clear();
  // Duplicates were dropped by full name, before any shortening to base names.
  for (const std::string& name : ListContentFiles(pattern))
    entries.push_back(baseNamesOnly ? util::GetBaseName(name) : name);
  Refresh();
}

}  // namespace editor
