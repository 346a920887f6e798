-- Goals of the sample game. GroupID names the level a goal belongs to; StageID numbers its stages
-- from 0 without gaps; a Prerequisite is a goal of the same level and stage. Level is the player
-- level the goal stands for: the lowest unfinished goal's Level is the player's level.
Goals =
{
	-- level_1, stage 0: a kitchen, whose road makes room for staffed buildings, a second cabin, and
	-- both cabins on the road to the workshop. The level starts with the workshop and one cabin on
	-- its road, which these goals re-count: each asks for more than that, so each is earned.
	{ Name = "L1_KITCHEN", Type = "building_name", Desc = "GOAL_L1_KITCHEN",
	  Count1 = 1, Condition1 = "Kitchen", GroupID = "level_1", StageID = 0, Level = 1 },
	{ Name = "L1_CABINS", Type = "building_name", Desc = "GOAL_L1_CABINS",
	  Count1 = 2, Condition1 = "Cabin", GroupID = "level_1", StageID = 0, Level = 1 },
	-- The workshop against the cabins by type: one workshop connects every cabin on its road. It
	-- completes with the cabins when the second one stands on the road, and being of the higher
	-- level it runs the script of that pass.
	{ Name = "L1_CONNECT", Type = "connect_type", Desc = "GOAL_L1_CONNECT", Script = "_default", Prerequisite = "L1_CABINS",
	  Count1 = 1, Condition1 = "Workshop", Count2 = 2, Condition2 = "cabin", GroupID = "level_1", StageID = 0, Level = 2 },

	-- level_1, stage 1: stalls, a full island and money earned from it
	{ Name = "L1_BUILDNEW", Type = "buildnew_type", Desc = "GOAL_L1_BUILDNEW",
	  Count1 = 2, Condition1 = "stall", GroupID = "level_1", StageID = 1, Level = 3 },
	{ Name = "L1_EARN", Type = "resource", Desc = "GOAL_L1_EARN",
	  Count1 = 2000, Condition1 = "Gold", GroupID = "level_1", StageID = 1, Level = 3 },
	{ Name = "L1_TOURISTS", Type = "tourists", Desc = "GOAL_L1_TOURISTS", Script = "_default",
	  Count1 = 20, GroupID = "level_1", StageID = 1, Level = 4 },

	-- level_2: a hotel, clean air, money in the bank and apples from the island's own fields
	{ Name = "L2_HOTEL", Type = "building_name", Desc = "GOAL_L2_HOTEL",
	  Count1 = 1, Condition1 = "Hotel", GroupID = "level_2", StageID = 0, Level = 5 },
	{ Name = "L2_POLLUTION", Type = "statistics", Desc = "GOAL_L2_POLLUTION",
	  Count1 = 30, Condition1 = "pollution", GroupID = "level_2", StageID = 0, Level = 5 },
	{ Name = "L2_GOLD", Type = "resource", Desc = "GOAL_L2_GOLD", Script = "_default",
	  Count1 = 3000, Condition1 = "Gold", GroupID = "level_2", StageID = 0, Level = 6 },
	{ Name = "L2_HARVEST", Type = "resource", Desc = "GOAL_L2_HARVEST",
	  Count1 = 3, Condition1 = "Apple", GroupID = "level_2", StageID = 0, Level = 6 },
}
