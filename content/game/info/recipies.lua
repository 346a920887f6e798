-- Goods that buildings make from other goods; each is also a resource.
Recipies =
{
	{ Name = "Apple pie", Desc = "RES_APPLE_PIE", Description = "RECIPE_APPLE_PIE", Icon = "icon_apple_pie",
	  BaseValue = 20, Ingredient1 = "Apple", Ingredient2 = "Sugar", Ingredient3 = "Flour", Building = "Cafe",
	  Time = 12, ResearchCost = 100, ResearchTime = 30, CanProduce = true, CanResearch = true },
}
