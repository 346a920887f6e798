// The pointer's feedback on the island: outlines of the hovered and selected objects, drawn
// into one off-screen surface and laid over the screen, and a name label above each.
#pragma once

#include <cstdint>
#include <memory>

class GladeView;
class ImageCache;
class VDAObject;
namespace ui {
class UIWidget;
}

class VDAObjectSelection {
 public:
  static constexpr int32_t kSurfaceSize = 1024;
  static constexpr uint32_t kHoverLabelColour = 0x80FFFFFFu;
  static constexpr uint32_t kSelectedLabelColour = 0xFFFFFFFFu;

  explicit VDAObjectSelection(GladeView* glade);
  virtual ~VDAObjectSelection();
  VDAObjectSelection(const VDAObjectSelection&) = delete;
  VDAObjectSelection& operator=(const VDAObjectSelection&) = delete;

  // Redraws the surface from the island's hover and selection lists; false when there is
  // nothing to outline or the surface cannot be drawn into.
  bool RenderOutlines();
  void DrawOutlineSurface(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool additive);
  void DrawNameLabel(VDAObject* object, uint32_t argb);
  // The island's end of the draw pass: the surface added over the screen, then a faint label
  // for each hovered object that is not selected and an opaque one for each selected object.
  void DrawFeedback();

  bool OutlinesReady() const { return outlinesReady_; }
  ImageCache* Surface() const { return surface_.get(); }
  ui::UIWidget* Label() const { return label_.get(); }

 private:
  GladeView* glade_;
  std::unique_ptr<ui::UIWidget> label_;
  // Through the renderer: a framebuffer object where the driver has one, a copy of the back
  // buffer otherwise; null when the renderer cannot make one.
  std::unique_ptr<ImageCache> surface_;
  bool outlinesReady_ = false;
};
