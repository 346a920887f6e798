-- Levels of the sample game. EventChance is the chance of an incident per time unit: on the first
-- island about one every few game minutes, so a new player can answer each in turn.
Levels =
{
	{ Name = "level_1", Desc = "LEVEL_1_NAME", IntroText = "LEVEL_1_INTRO", WinText = "LEVEL_1_WIN",
	  Music = "theme_level1", Res1 = "Gold", Count1 = 1000, BaseLevel = 0, MaxGoalLevel = 4, StartPopulation = 4,
	  TimeBonus1 = 10, TimeBonus2 = 20, PollutionLow = 10, PollutionMax = 99, EventChance = 0.05, NeedsMod = 1.0 },
	-- No goal names a level after it (the timed island is played from the map): once its summary
	-- is closed, the map comes back, where its win opens the timed island.
	{ Name = "level_2", Desc = "LEVEL_2_NAME", IntroText = "LEVEL_2_INTRO", WinText = "LEVEL_2_WIN",
	  WinScript = "StartNextLevel('')",
	  Music = "theme_level2", Res1 = "Gold", Count1 = 1500, BaseLevel = 5, MaxGoalLevel = 8,
	  TimeBonus1 = 15, TimeBonus2 = 30, PollutionLow = 10, PollutionMax = 60, EventChance = 0.15, NeedsMod = 1.2 },
	-- Played in the timed mode ("TimedModeDuration" days, then its summary); its goals are none.
	-- No incidents (no EventChance): its days are a race for profit at whatever speed the player
	-- sets, which a fire's warning would drop back to normal.
	{ Name = "level_3", Desc = "LEVEL_TIMED_NAME", IntroText = "LEVEL_TIMED_INTRO", WinText = "LEVEL_TIMED_WIN",
	  Music = "theme_level3", Res1 = "Gold", Count1 = 2000, BaseLevel = 5, MaxGoalLevel = 8,
	  TimeBonus1 = 15, TimeBonus2 = 30, PollutionLow = 10, PollutionMax = 99, NeedsMod = 1.0 },
}
