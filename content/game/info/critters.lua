-- The critters' looks: a row per kind, named by the kind. Sprites are BaseSprite, the variant
-- number when there are variants, "_" and the animation name (sprites/sprites.lua).
Critters =
{
	{ Name = "tourist", BaseSprite = "tourist", Desc = "TOURIST", Portrait = "portrait_tourist", Variation = 4,
	  Width = 1, Height = 1, WorkSpeed = 3.0 },
	{ Name = "workcar", BaseSprite = "workcar", Desc = "WORKCAR", Width = 1, Height = 1, WorkSpeed = 3.0 },
	{ Name = "eventcar", BaseSprite = "eventcar", Desc = "EVENTCAR", Width = 1, Height = 1, WorkSpeed = 3.0 },
}
