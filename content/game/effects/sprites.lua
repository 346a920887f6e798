-- Effect sprites.
Sprites = {
  { Name = "sparkle", ImageFile = "effects/sparkle.png", SpriteC = -4, FrameTime = 10 },
}
