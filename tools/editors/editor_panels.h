// The side panels of the background editor: a grid of image buttons and a list of names,
// from which a brush picks the resource it places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class UIWidget;
}

namespace editor {

class EditorBrush;

class EditorPanel {
 public:
  EditorPanel(EditorBrush* owner, std::string title);
  virtual ~EditorPanel();
  EditorPanel(const EditorPanel&) = delete;
  EditorPanel& operator=(const EditorPanel&) = delete;

  virtual void Show(bool flag) = 0;
  virtual void Clear() = 0;
  // Once per editor frame: a panel on which an entry was picked, or which was left, hides itself.
  virtual void Update() = 0;
  virtual void Scroll(int direction) = 0;
  virtual void Hide();

  bool IsVisible() const;
  void SetVisible(bool flag);
  EditorBrush* Owner() const { return owner; }

  EditorBrush* owner;
  ui::UIWidget* widget = nullptr;
  bool shown;
  std::string title;
};

// Entries shown in numbered rows "Entry1".."EntryN", scrolled by the arrow buttons.
class EditorRowPanel : public EditorPanel {
 public:
  ~EditorRowPanel() override;
  void Clear() override { entries.clear(); }
  void Update() override;
  void Scroll(int direction) override;

  int32_t scroll = 0;
  bool picked = false;
  std::vector<std::string> entries;
  std::vector<ui::UIWidget*> rows;

 protected:
  // The click that leaves the panel is still on its way to the scene when the panel's button
  // hears it: hidden at once, the panel would let that release through as an edit of whatever
  // lies under the button. It hides at the next update, as after a pick.
  void HideAtUpdate() { leaving_ = true; }

  EditorRowPanel(EditorBrush* owner, std::string title, const char* panelName, const char* panelFile, int32_t rowCount,
                 int32_t step);
  void FindRows();
  void SetArrowHandlers();
  void Refresh();
  virtual void ShowEntry(ui::UIWidget& row, const std::string& entry) = 0;
  virtual void ShowEmpty(ui::UIWidget& row) = 0;
  // A click on a row past the last entry.
  virtual void OnEmptyRow() = 0;
  virtual void OnExit() = 0;

  int32_t rowCount_;
  int32_t step_;

 private:
  bool leaving_ = false;
};

class EditorSpritePanel : public EditorRowPanel {
 public:
  static constexpr int32_t kRows = 36;
  EditorSpritePanel(EditorBrush* owner, const std::string& title);
  void Show(bool flag) override;
  // Names of the "Sprites" table of a sprite-set file; a file that does not load is logged
  // and leaves the entries as they were.
  void LoadSpriteSet(const std::string& file, bool clear);
  void AddFiles(const std::string& pattern, bool clear);

 protected:
  void ShowEntry(ui::UIWidget& row, const std::string& entry) override;
  void ShowEmpty(ui::UIWidget& row) override;
  // A blank image button is only a gap in the grid: the picker stays as it is.
  void OnEmptyRow() override {}
  void OnExit() override { HideAtUpdate(); }
};

class EditorListPanel : public EditorRowPanel {
 public:
  static constexpr int32_t kRows = 19;
  EditorListPanel(EditorBrush* owner, const std::string& title);
  void Show(bool flag) override;
  void AddFiles(const std::string& pattern, bool baseNamesOnly);

 protected:
  void ShowEntry(ui::UIWidget& row, const std::string& entry) override;
  void ShowEmpty(ui::UIWidget& row) override;
  void OnEmptyRow() override { Close(); }
  void OnExit() override { Close(); }

 private:
  void Close();
};

// The files matching a pattern ("folder/*.ext"): those on the disk, then those only the
// archive holds, each once, in name order within each source.
std::vector<std::string> ListContentFiles(const std::string& pattern);

}  // namespace editor
