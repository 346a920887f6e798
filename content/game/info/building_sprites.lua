-- How the sample game's buildings look: sprites, footprint in tiles, offsets in pixels, attachments.
BuildingSprites =
{
	{ Name = "Airport", BaseSprite = "airport", Offset = { 0, -32 }, Width = 4, Height = 3,
	  Attachments = { { Sprite = "airport_plane", Offset = { 10, 5 }, RenderPopulation = -1, RenderWorking = 1, IsPrimary = 1 } } },
	-- The two-by-two pictures (the workshop, the lodgings, the kitchen, the guard house, the
	-- laundry and the cafe) are 64 by 128 pixels, inked to their last row: lifted by the 64 pixels
	-- they stand taller than their footprint, each stands on its own tiles instead of over the row
	-- below. Attachments are placed on the picture, so they go up with it.
	{ Name = "Workshop", BaseSprite = "workshop", Icon = "icon_workshop", Offset = { 0, -64 }, Width = 2, Height = 2 },
	{ Name = "Cabin", BaseSprite = "cabin", ConstructSprite = "cabin_c", ConstructCount = 4, Icon = "icon_cabin",
	  Offset = { 0, -64 }, Width = 2, Height = 2, FGSprite = "cabin_fg", FGOffset = { 0, -64 },
	  Attachments = { { Sprite = "smoke", Offset = { 20, -10 }, RenderPopulation = 1, RenderBase = 1, RenderWorking = 1, Fade = 1 } } },
	{ Name = "Cabin2", BaseSprite = "cabin2", ConstructSprite = "cabin_c", ConstructCount = 4, Icon = "icon_cabin",
	  Offset = { 0, -64 }, Width = 2, Height = 2 },
	{ Name = "Hotel", BaseSprite = "hotel", Icon = "icon_hotel", Offset = { 0, -40 }, Width = 3, Height = 3,
	  Attachments = {
	    { Sprite = "hotel_flag", Offset = { 70, -60 }, RenderBase = true, RenderWorking = true },
	    { Biped = "hotel_keeper", Offset = { 44, 124 }, RenderBase = true, RenderWorking = true },
	  } },
	{ Name = "Kitchen", BaseSprite = "kitchen", Icon = "icon_kitchen", Offset = { 0, -64 }, Width = 2, Height = 2 },
	{ Name = "Guards", BaseSprite = "guards", Icon = "icon_guards", Offset = { 0, -64 }, Width = 2, Height = 2 },
	{ Name = "Laundry", BaseSprite = "laundry", Offset = { 0, -64 }, Width = 2, Height = 2 },
	{ Name = "Cafe", BaseSprite = "cafe", Icon = "icon_cafe", Offset = { 0, -64 }, Width = 2, Height = 2,
	  Attachments = { { Sprite = "cafe_steam", Offset = { 36, -20 }, RenderWorking = true, Fade = true } } },
	{ Name = "Pool", BaseSprite = "pool", Icon = "icon_pool", Width = 3, Height = 2 },
	{ Name = "IceStall", BaseSprite = "icestall", Icon = "icon_icestall" },
	{ Name = "Bin", BaseSprite = "bin", Icon = "icon_bin" },
	{ Name = "ATM", BaseSprite = "atm" },
	{ Name = "Statue", BaseSprite = "statue" },
	{ Name = "EcoSite", BaseSprite = "ecosite", Width = 2, Height = 2 },
	{ Name = "EcoHut", BaseSprite = "ecohut", Icon = "icon_ecohut" },
	{ Name = "Bridge", BaseSprite = "bridge", Width = 3, Height = 1 },
	{ Name = "Jungle1", BaseSprite = "jungle1" },
	{ Name = "Trees2x2_1", BaseSprite = "jungle1", Width = 2, Height = 2 },
	{ Name = "JungleGoal", BaseSprite = "jungle1" },
	{ Name = "Palm", BaseSprite = "palm" },
	{ Name = "AppleTree", BaseSprite = "appletree" },
	{ Name = "Rock", BaseSprite = "rock" },
	{ Name = "Cliff", BaseSprite = "cliff" },
	{ Name = "Beach", BaseSprite = "beach", Width = 4, Height = 4 },
	{ Name = "Parasol", BaseSprite = "parasol" },
	{ Name = "Odd", BaseSprite = "rock" },
}
