-- Trophies of the sample game, one of each type. TrophyID is 1 to 1000 (the profile keeps a value
-- for each); Param is a whole number, or the level's Name for "levelcomplete".
Trophies =
{
	{ TrophyID = 1, Name = "TROPHY_FIRST_ISLAND", Desc = "TROPHY_FIRST_ISLAND_DESC", BaseImage = "trophy_1", Type = "levelcomplete", Param = "level_1" },
	{ TrophyID = 2, Name = "TROPHY_COLLECTOR", Desc = "TROPHY_COLLECTOR_DESC", BaseImage = "trophy_2", Type = "wintrophies", Param = "3" },
	{ TrophyID = 3, Name = "TROPHY_CROWD", Desc = "TROPHY_CROWD_DESC", BaseImage = "trophy_3", Type = "statistic", Condition = "population", Param = "50" },
	{ TrophyID = 4, Name = "TROPHY_GOOD_DAY", Desc = "TROPHY_GOOD_DAY_DESC", BaseImage = "trophy_4", Type = "revenue", Condition = "day", Param = "1000" },
	{ TrophyID = 5, Name = "TROPHY_TYCOON", Desc = "TROPHY_TYCOON_DESC", BaseImage = "trophy_5", Type = "profit", Condition = "map", Param = "10000" },
	{ TrophyID = 6, Name = "TROPHY_HIGH_SCORE", Desc = "TROPHY_HIGH_SCORE_DESC", BaseImage = "trophy_6", Type = "gamescore", Param = "5000" },
	{ TrophyID = 7, Name = "TROPHY_BUILDER", Desc = "TROPHY_BUILDER_DESC", BaseImage = "trophy_7", Type = "buildings", Param = "20" },
	{ TrophyID = 8, Name = "TROPHY_CABINS", Desc = "TROPHY_CABINS_DESC", BaseImage = "trophy_8", Type = "building_name", Condition = "Cabin", Param = "5" },
	{ TrophyID = 9, Name = "TROPHY_HOTELIER", Desc = "TROPHY_HOTELIER_DESC", BaseImage = "trophy_9", Type = "building_type", Condition = "hotel", Param = "2" },
}
