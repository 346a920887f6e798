-- Upgrades of the sample game, one of each type. Conditions are read up to the first empty one.
-- The sprinkler is named by its type: the island gives that name its own follow-up when learned.
Upgrades =
{
	{ Name = "QuickHands", Desc = "UPGRADE_QUICKHANDS", Type = "action", Condition1 = "Workshop", Value1 = 1.5, Cost = 200, MinLevel = 1 },
	{ Name = "HappyFeet", Desc = "UPGRADE_HAPPYFEET", Type = "critter", Condition1 = "fatigue", Value1 = 0.8, Cost = 150, MinLevel = 1 },
	{ Name = "WarmWelcome", Desc = "UPGRADE_WARMWELCOME", Type = "customer", Condition1 = "Hotel", Value1 = 1.2, Cost = 250, MinLevel = 2 },
	{ Name = "Sprinkler", Desc = "UPGRADE_SPRINKLERS", Type = "sprinkler", Condition1 = "AppleTree", Value1 = 2, Cost = 100, MinLevel = 1 },
	{ Name = "Posters", Desc = "UPGRADE_POSTERS", Type = "demand", Condition1 = "Cafe", Value1 = 1.3, Condition2 = "IceStall", Value2 = 1.1, Cost = 120, MinLevel = 1 },
	{ Name = "BigOvens", Desc = "UPGRADE_BIGOVENS", Type = "production", Condition1 = "Apple pie", Value1 = 1.5, Cost = 300, MinLevel = 3 },
}
