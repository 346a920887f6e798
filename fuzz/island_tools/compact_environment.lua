-- The sea around the island_tools fuzz target's island, on the backdrop grid of its small screen.
BGScene =
{
   Info =
   {
      BackgroundImg = "",
      Min = { 0, 0 },
      Max = { 3, 3 },
      Width = 3,
      Height = 2,
      TileSize = { 1.333333, 1.777778 },
   },
   BackgroundTiles =
   {
      { Img = "tiles/water.png", x = 0, y = 0 }, { Img = "tiles/water.png", x = 1, y = 0 }, { Img = "tiles/water.png", x = 2, y = 0 },
      { Img = "tiles/water.png", x = 0, y = 1 }, { Img = "tiles/water.png", x = 1, y = 1 }, { Img = "tiles/water.png", x = 2, y = 1 },
   },
}
