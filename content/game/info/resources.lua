-- Raw goods of the sample game. Produced goods come from info/recipies.lua.
Resources =
{
	{ Name = "Gold", Desc = "RES_GOLD", Icon = "icon_gold" },
	{ Name = "Wood", Desc = "RES_WOOD", Icon = "icon_wood" },
	{ Name = "Apple", Desc = "RES_APPLE", Icon = "icon_apple", BaseSprite = "apple_plant", BaseValue = 5,
	  CanPlant = true, Stage1 = 5, Stage2 = 5, Stage3 = 5, Stage4 = 5, Stage5 = 5, Stage6 = 5 },
	{ Name = "Sugar", Desc = "RES_SUGAR", Icon = "icon_sugar", CanPurchase = true },
	{ Name = "Flour", Desc = "RES_FLOUR", Icon = "icon_flour", CanPurchase = true },
}
