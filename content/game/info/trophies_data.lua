-- Trophies of the sample game, one of each type. TrophyID is 1 to 1000 (the profile keeps a value
-- for each); Param is a whole number, or the level's Name for "levelcomplete".
Trophies =
{
	{ TrophyID = 1, Name = "TROPHY_FIRST_ISLAND", Desc = "TROPHY_FIRST_ISLAND_DESC", BaseImage = "trophies/trophy_1.png", Type = "levelcomplete", Param = "level_1" },
	{ TrophyID = 2, Name = "TROPHY_COLLECTOR", Desc = "TROPHY_COLLECTOR_DESC", BaseImage = "trophies/trophy_2.png", Type = "wintrophies", Param = "3" },
	{ TrophyID = 3, Name = "TROPHY_CROWD", Desc = "TROPHY_CROWD_DESC", BaseImage = "trophies/trophy_3.png", Type = "statistic", Condition = "population", Param = "50" },
	{ TrophyID = 4, Name = "TROPHY_GOOD_DAY", Desc = "TROPHY_GOOD_DAY_DESC", BaseImage = "trophies/trophy_4.png", Type = "revenue", Condition = "day", Param = "1000" },
	{ TrophyID = 5, Name = "TROPHY_TYCOON", Desc = "TROPHY_TYCOON_DESC", BaseImage = "trophies/trophy_5.png", Type = "profit", Condition = "map", Param = "10000" },
	{ TrophyID = 6, Name = "TROPHY_HIGH_SCORE", Desc = "TROPHY_HIGH_SCORE_DESC", BaseImage = "trophies/trophy_6.png", Type = "gamescore", Param = "5000" },
	{ TrophyID = 7, Name = "TROPHY_BUILDER", Desc = "TROPHY_BUILDER_DESC", BaseImage = "trophies/trophy_7.png", Type = "buildings", Param = "20" },
	{ TrophyID = 8, Name = "TROPHY_CABINS", Desc = "TROPHY_CABINS_DESC", BaseImage = "trophies/trophy_8.png", Type = "building_name", Condition = "Cabin", Param = "5" },
	{ TrophyID = 9, Name = "TROPHY_HOTELIER", Desc = "TROPHY_HOTELIER_DESC", BaseImage = "trophies/trophy_9.png", Type = "building_type", Condition = "hotel", Param = "2" },
}
