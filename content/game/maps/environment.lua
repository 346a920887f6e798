-- The sea around every island: water tiles under the island's own ground.
BGScene =
{
   Info =
   {
      BackgroundImg = "",
      Min = { 0, 0 },
      Max = { 3, 3 },
      Width = 6,
      Height = 5,
      TileSize = { 0.5, 0.666667 },
   },
   BackgroundTiles =
   {
      { Img = "tiles/water.png", x = 0, y = 0 }, { Img = "tiles/water.png", x = 1, y = 0 }, { Img = "tiles/water.png", x = 2, y = 0 }, { Img = "tiles/water.png", x = 3, y = 0 }, { Img = "tiles/water.png", x = 4, y = 0 }, { Img = "tiles/water.png", x = 5, y = 0 },
      { Img = "tiles/water.png", x = 0, y = 1 }, { Img = "tiles/water.png", x = 1, y = 1 }, { Img = "tiles/water.png", x = 2, y = 1 }, { Img = "tiles/water.png", x = 3, y = 1 }, { Img = "tiles/water.png", x = 4, y = 1 }, { Img = "tiles/water.png", x = 5, y = 1 },
      { Img = "tiles/water.png", x = 0, y = 2 }, { Img = "tiles/water.png", x = 1, y = 2 }, { Img = "tiles/water.png", x = 2, y = 2 }, { Img = "tiles/water.png", x = 3, y = 2 }, { Img = "tiles/water.png", x = 4, y = 2 }, { Img = "tiles/water.png", x = 5, y = 2 },
      { Img = "tiles/water.png", x = 0, y = 3 }, { Img = "tiles/water.png", x = 1, y = 3 }, { Img = "tiles/water.png", x = 2, y = 3 }, { Img = "tiles/water.png", x = 3, y = 3 }, { Img = "tiles/water.png", x = 4, y = 3 }, { Img = "tiles/water.png", x = 5, y = 3 },
      { Img = "tiles/water.png", x = 0, y = 4 }, { Img = "tiles/water.png", x = 1, y = 4 }, { Img = "tiles/water.png", x = 2, y = 4 }, { Img = "tiles/water.png", x = 3, y = 4 }, { Img = "tiles/water.png", x = 4, y = 4 }, { Img = "tiles/water.png", x = 5, y = 4 },
   },
}
