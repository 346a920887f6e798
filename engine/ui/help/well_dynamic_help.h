// well::WellDynamicHelp: a hint popup drawn as a nine-slice panel sized to its wrapped text, with an
// optional icon at its side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/ui/help/abstract_help.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/ui/text/ui_text.h"

class Image;

namespace well {

// The panel image is cut into a 3 by 3 grid: corners, edges and middle, repeated cell by cell.
// The text element is registered with the UI manager while the popup lives, so a change of
// language reaches it.
class WellDynamicHelp : public AbstractHelp {
 public:
  // The text's margin inside the panel: 15 by 20 pixels of an 800 by 600 screen.
  static const math::Vec2 kTextMargin;
  // Cells a panel may grow to each way.
  static constexpr int32_t kMaxCells = 64;

  WellDynamicHelp(float left, float top, const math::Vec2& rightBottom);
  ~WellDynamicHelp() override;

  void Setup(const std::string& panelImage, const std::string& icon, const std::string& topLeft,
             const std::string& bottomLeft, const std::string& topRight, const std::string& bottomRight);
  // An empty name removes the icon.
  void SetIcon(const std::string& name);

  void Open(const math::Vec2& cornerA, const math::Vec2& cornerB, const std::string& textKey) override;
  void Update(float dt) override;
  void Render(const math::Vec2& offset) override;
  void SetFont(const std::string& name) override;
  // The text's margin inside the panel.
  void SetTextOffset(const math::Vec2& offset) override;
  math::Vec2 GetSize() override;
  math::Vec2 GetOffset() override;

  // One third of the panel image each way (42.67 pixels when there is none).
  math::Vec2 CellSize() const;
  int32_t GetColumns() const { return columns_; }
  int32_t GetRows() const { return rows_; }
  const ui::UIText& GetText() const { return text_; }
  Image* GetPanelImage() const { return panelImage_.get(); }
  bool HasIcon() const { return icon_.HasImage(); }
  const ui::UISprite& GetIcon() const { return icon_; }

  float textColour[3] = {0.0f, 0.0f, 0.0f};

 private:
  void DrawPanel(const math::Vec2& at, uint32_t colour);

  math::Vec2 textMargin_;
  math::Vec2 reserved_{0.0f, 0.0f};
  std::unique_ptr<Image> panelImage_;
  ui::UISprite icon_;
  ui::UISprite iconBackground_;
  ui::UIText text_;
  int32_t columns_ = 2;
  int32_t rows_ = 2;
};

}  // namespace well
