-- The tutorial of the first island: each step is keyed by a text the advisor is about to show
-- (the level's intro, a goal's advisor key) and names the step that follows it. The intro leads
-- a new player through the first stage: the build options, a road, a cabin, the consultants and
-- an upgrade.
Tutorial = {
	{ TutorialID = "LEVEL_1_INTRO", Type = "message", Next = "TUT_L1_BUILD", NextDelay = 2, Duration = 10 },
	{ TutorialID = "TUT_L1_BUILD", Type = "uipointer", Param1 = "option_1", Duration = 10,
	  Next = "TUT_L1_ROAD", NextDelay = 2 },
	{ TutorialID = "TUT_L1_ROAD", Type = "road", Param1 = "road", Param2 = "Cabin", Duration = 20,
	  Next = "TUT_L1_CABIN", NextDelay = 2 },
	{ TutorialID = "TUT_L1_CABIN", Type = "building", Param2 = "Cabin", Duration = 20, MinimumFunds = 500,
	  AltText = "TUT_L1_CABIN_AGAIN", Next = "TUT_L1_CONSULTANTS", NextDelay = 3 },
	{ TutorialID = "TUT_L1_CONSULTANTS", Type = "consultants", Duration = 15, Next = "TUT_L1_UPGRADE", NextDelay = 3 },
	{ TutorialID = "TUT_L1_UPGRADE", Type = "upgrade", Duration = 15, NextDelay = 20 },
	{ TutorialID = "ADVISOR_GOAL_L1_CABINS", Type = "message", MinimumFunds = 500, AltText = "ADVISOR_GOAL_L1_CABINS_AGAIN" },
	{ TutorialID = "ADVISOR_GOAL_L1_CONNECT", Type = "message", PauseGame = true },
}
