Sprites = {
  { Name = "walk", ImageFile = "img/strip.png", SpriteC = 4, FrameTime = 8 },
  { Name = "fall", ImageFile = "img/tall.png", SpriteC = -4, FrameTime = -10 },
  { Name = "skipped", ImageFile = "img/strip.png", SpriteC = 0 },
  "not a table",
  { Name = "", ImageFile = "img/strip.png", SpriteC = 1 },
  { Name = "WALK", ImageFile = "img/tall.png", SpriteC = 1 },
  { Name = "ghost", ImageFile = "img/none.png", SpriteC = 2 },
  { Name = "still", ImageFile = "img/strip.png", SpriteC = 1, FlipU = true, Force = true,
    ClipX = 6, ClipY = 2 },
  { Name = "a", ImageFile = "img/dot.png", SpriteC = 1000000, FrameTime = 0 },
}
