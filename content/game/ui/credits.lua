-- The screen's backdrop: open sea behind the panels, down to the bottom edge, so that the white
-- lines rolling up from there read from the first.
BGScene =
{
   Info =
   {
      BackgroundImg = "",
      Min = { 0, 0 },
      Max = { 1, 1 },
      Width = 4,
      Height = 3,
      TileSize = { 0.25, 0.333333 },
   },
   BackgroundTiles =
   {
      { Img = "tiles/water.png", x = 0, y = 0 }, { Img = "tiles/water.png", x = 1, y = 0 },
      { Img = "tiles/water.png", x = 2, y = 0 }, { Img = "tiles/water.png", x = 3, y = 0 },
      { Img = "tiles/water.png", x = 0, y = 1 }, { Img = "tiles/water.png", x = 1, y = 1 },
      { Img = "tiles/water.png", x = 2, y = 1 }, { Img = "tiles/water.png", x = 3, y = 1 },
      { Img = "tiles/water.png", x = 0, y = 2 }, { Img = "tiles/water.png", x = 1, y = 2 },
      { Img = "tiles/water.png", x = 2, y = 2 }, { Img = "tiles/water.png", x = 3, y = 2 },
   },
}
