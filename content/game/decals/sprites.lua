-- Sprites of the decals folder.
Sprites = {
   { Name = "gull", ImageFile = "decals/gull.png", SpriteC = 4, FrameTime = 6 },
}
