-- Consultants of the sample game. The display name's key is the Name with "_NAME" appended; each
-- effect scales, while the consultant is hired, the figure of its kind for "all", for one name
-- (a building type or statistic), or, with no Param, for the questions asked without a name.
-- The panel has four rows and keeps an offer until a hire or a new day: a fifth consultant would
-- be announced at its level and then wait, mostly unseen, for a row to come free. So the table
-- holds four, and each one the player has unlocked is on the panel.
Consultants =
{
	{ Name = "Marla", Desc = "CONSULTANT_MARLA_DESC", Portrait = "ui_img/consultant_1.png", Icon = "ui_img/consultant_icon_1.png",
	  HireCost = 300, UpkeepCost = 150, MinLevel = 0, Weight = 3,
	  Effect1 = "buildcost", Param1 = "all", Value1 = 0.8 },
	{ Name = "Tomas", Desc = "CONSULTANT_TOMAS_DESC", Portrait = "ui_img/consultant_2.png", Icon = "ui_img/consultant_icon_2.png",
	  HireCost = 250, UpkeepCost = 100, MinLevel = 0, Weight = 2,
	  Effect1 = "revenue", Param1 = "hotel", Value1 = 1.25, Effect2 = "buildtime", Param2 = "hotel", Value2 = 1.5 },
	{ Name = "Ines", Desc = "CONSULTANT_INES_DESC", Portrait = "ui_img/consultant_3.png", Icon = "ui_img/consultant_icon_3.png",
	  HireCost = 200, UpkeepCost = 80, MinLevel = 1, Weight = 2,
	  Effect1 = "eventchance", Value1 = 0.5, Effect2 = "pollution", Value2 = 0.75 },
	{ Name = "Saga", Desc = "CONSULTANT_SAGA_DESC", Portrait = "ui_img/consultant_5.png", Icon = "ui_img/consultant_icon_5.png",
	  HireCost = 150, UpkeepCost = 60, MinLevel = 3, Weight = 1,
	  Effect1 = "eco", Value1 = 1.5 },
}
