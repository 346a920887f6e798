-- The images the background editor's decal picker offers.
Sprites = {
   { Name = "decals/palm.png" },
   { Name = "decals/cloud.png" },
   { Name = "decals/sun_glow.png" },
   { Name = "decals/foam.png" },
   { Name = "decals/starfish.png" },
   { Name = "gull" },
}
