-- The story's shore: a strip of sea two screens wide for the pages to pan across.
BGScene =
{
   Info =
   {
      BackgroundImg = "",
      Min = { 0, 0 },
      Max = { 2, 1 },
      Width = 4,
      Height = 2,
      TileSize = { 0.5, 0.5 },
   },
   BackgroundTiles =
   {
      { Img = "tiles/water.png", x = 0, y = 0 }, { Img = "tiles/water.png", x = 1, y = 0 },
      { Img = "tiles/water.png", x = 2, y = 0 }, { Img = "tiles/water.png", x = 3, y = 0 },
      { Img = "tiles/sand.png", x = 0, y = 1 }, { Img = "tiles/sand.png", x = 1, y = 1 },
      { Img = "tiles/sand.png", x = 2, y = 1 }, { Img = "tiles/sand.png", x = 3, y = 1 },
   },
}
