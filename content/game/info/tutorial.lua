-- The tutorial of the first island: each step is keyed by a text the advisor is about to show
-- (the level's intro, a goal's advisor key) and names the step that follows it.
Tutorial = {
	{ TutorialID = "LEVEL_1_INTRO", Type = "message", Next = "TUT_L1_BUILD", NextDelay = 2, Duration = 12 },
	{ TutorialID = "TUT_L1_BUILD", Type = "message", Duration = 10, NextDelay = 20 },
	{ TutorialID = "ADVISOR_GOAL_L1_CABINS", Type = "message", MinimumFunds = 500, AltText = "ADVISOR_GOAL_L1_CABINS_AGAIN" },
	{ TutorialID = "ADVISOR_GOAL_L1_CONNECT", Type = "message", PauseGame = true },
}
