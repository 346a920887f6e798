-- Levels of the sample game.
Levels =
{
	{ Name = "level_1", Desc = "LEVEL_1_NAME", IntroText = "LEVEL_1_INTRO", WinText = "LEVEL_1_WIN",
	  Music = "theme_level1", Res1 = "Gold", Count1 = 1000, BaseLevel = 0, MaxGoalLevel = 5,
	  TimeBonus1 = 10, TimeBonus2 = 20, PollutionLow = 10, PollutionMax = 99, EventChance = 0.1, NeedsMod = 1.0 },
}
