-- The sample beach backdrop: sea above sand, drifting clouds, a pulsing sun, foam that
-- rolls along the shore, a turning starfish, swaying palms, a flapping gull crossing the
-- sky, a splash in the lagoon, an islander standing on the sand, one walking path along
-- the beach and two waypoints at its ends.
-- Positions are fractions of a 1024 by 768 screen.
BGScene =
{
   Info =
   {
      BackgroundImg = "",
      Min = { 0, 0 },
      Max = { 1, 1 },
      Width = 8,
      Height = 6,
      TileSize = { 0.125, 0.166667 },
   },
   BackgroundTiles =
   {
      { Img = "tiles/water.png", x = 0, y = 0 }, { Img = "tiles/water.png", x = 1, y = 0 },
      { Img = "tiles/water.png", x = 2, y = 0 }, { Img = "tiles/water.png", x = 3, y = 0 },
      { Img = "tiles/water.png", x = 4, y = 0 }, { Img = "tiles/water.png", x = 5, y = 0 },
      { Img = "tiles/water.png", x = 6, y = 0 }, { Img = "tiles/water.png", x = 7, y = 0 },
      { Img = "tiles/water.png", x = 0, y = 1 }, { Img = "tiles/water.png", x = 1, y = 1, Rot = 1 },
      { Img = "tiles/water.png", x = 2, y = 1 }, { Img = "tiles/water.png", x = 3, y = 1, Rot = 1 },
      { Img = "tiles/water.png", x = 4, y = 1 }, { Img = "tiles/water.png", x = 5, y = 1, Rot = 1 },
      { Img = "tiles/water.png", x = 6, y = 1 }, { Img = "tiles/water.png", x = 7, y = 1, Rot = 1 },
      { Img = "tiles/water.png", x = 0, y = 2 }, { Img = "tiles/water.png", x = 1, y = 2 },
      { Img = "tiles/water.png", x = 2, y = 2 }, { Img = "tiles/water.png", x = 3, y = 2 },
      { Img = "tiles/water.png", x = 4, y = 2 }, { Img = "tiles/water.png", x = 5, y = 2 },
      { Img = "tiles/water.png", x = 6, y = 2 }, { Img = "tiles/water.png", x = 7, y = 2 },
      { Img = "tiles/sand.png", x = 0, y = 3 }, { Img = "tiles/sand.png", x = 1, y = 3 },
      { Img = "tiles/sand.png", x = 2, y = 3 }, { Img = "tiles/sand.png", x = 3, y = 3 },
      { Img = "tiles/sand.png", x = 4, y = 3 }, { Img = "tiles/sand.png", x = 5, y = 3 },
      { Img = "tiles/sand.png", x = 6, y = 3 }, { Img = "tiles/sand.png", x = 7, y = 3 },
      { Img = "tiles/sand.png", x = 0, y = 4, Rot = 2 }, { Img = "tiles/sand.png", x = 1, y = 4 },
      { Img = "tiles/sand.png", x = 2, y = 4, Rot = 2 }, { Img = "tiles/sand.png", x = 3, y = 4 },
      { Img = "tiles/sand.png", x = 4, y = 4, Rot = 2 }, { Img = "tiles/sand.png", x = 5, y = 4 },
      { Img = "tiles/sand.png", x = 6, y = 4, Rot = 2 }, { Img = "tiles/sand.png", x = 7, y = 4 },
      { Img = "tiles/sand.png", x = 0, y = 5 }, { Img = "tiles/sand.png", x = 1, y = 5 },
      { Img = "tiles/sand.png", x = 2, y = 5 }, { Img = "tiles/sand.png", x = 3, y = 5 },
      { Img = "tiles/sand.png", x = 4, y = 5 }, { Img = "tiles/sand.png", x = 5, y = 5 },
      { Img = "tiles/sand.png", x = 6, y = 5 }, { Img = "tiles/sand.png", x = 7, y = 5 },
   },
   Background =
   {
      { Type = "glowdecal", SpriteImg = "decals/sun_glow.png", Pos = { 0.78, 0.04 }, Sort = -3 },
      { Type = "pandecal", SpriteImg = "decals/cloud.png", Pos = { 0.1, 0.06 }, Dir = { 0.02, 0 }, Sort = -2, Alpha = 0.9 },
      { Type = "pandecal", SpriteImg = "decals/cloud.png", Pos = { 0.55, 0.16 }, Dir = { 0.012, 0 }, Sort = -2,
        Size = { 0.14, 0.09 }, Alpha = 0.75 },
      { Type = "uvdecal", SpriteImg = "decals/foam.png", Pos = { 0, 0.47 }, Size = { 1, 0.05 }, Dir = { 0.05, 0 }, Sort = -1 },
      { Type = "rotdecal", SpriteImg = "decals/starfish.png", Pos = { 0.3, 0.8 }, Dir = { 0.04, 0.01 }, Sort = 1 },
      { Type = "bobdecal", SpriteImg = "decals/palm.png", Pos = { 0.04, 0.5 }, Dir = { 0.05, 0 }, Sort = 2 },
      { Type = "bobdecal", SpriteImg = "decals/palm.png", Pos = { 0.82, 0.55 }, Dir = { -0.04, 0 }, Sort = 2,
        Rotation = 4 },
      { Type = "pandecal", SpriteImg = "gull", Pos = { 0.2, 0.25 }, Dir = { 0.08, 0 }, Sort = 3 },
      { Type = "partsys", PartSys = "effects/splash.p2d", Pos = { 0.62, 0.4 }, Size = { 0.05, 0.02 }, Sort = -1 },
      { Type = "biped", Biped = "islander_idle", Pos = { 0.45, 0.62 }, Sort = 1 },
   },
   Paths =
   {
      {
         ID = 1,
         Nodes =
         {
{ 0.08, 0.72 },
{ 0.3, 0.66 },
{ 0.55, 0.7 },
{ 0.8, 0.75 },
{ 0.94, 0.7 },
         },
      },
   },
   Waypoints =
   {
      { Pos = { 0.08, 0.72 }, ID = 1 },
      { Pos = { 0.94, 0.7 }, ID = 2 },
   },
}
