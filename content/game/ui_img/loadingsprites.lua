-- Sprites of the loading screen, read before anything else.
Sprites = {
  { Name = "loading_spinner", ImageFile = "ui_img/loading_spinner.png", SpriteC = 8, FrameTime = 12, Force = true },
  { Name = "loading_bar", ImageFile = "ui_img/loading_bar.png", SpriteC = 1, Force = true },
  { Name = "loading_frame", ImageFile = "ui_img/loading_frame.png", SpriteC = 1, Force = true },
}
