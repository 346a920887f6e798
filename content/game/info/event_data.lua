-- The kinds of incident: what strikes which buildings, who answers, and what happens when the
-- answer comes too late. Only what can cost a building is detrimental: its notice is a warning,
-- which brings a fast game back to normal speed; a dirty eatery serves less and is told as news.
-- A famous guest needs no team: a click on its slot welcomes the guest, which ends it as a success.
Events = {
	{ Name = "EVT_FIRE", Desc = "EVT_FIRE_SLOT", Icon = "icon_fire", FailMsg = "EVT_FIRE_FAIL", SuccessMsg = "EVT_FIRE_OK",
	  ResponseTeam = "security", BuildingType = "all", Duration = 30, ResponseTime = 2, Efficiency = 0,
	  IsDetrimental = true, DestroyOnFail = true, OnStartSound = "event_fire", OnSuccessSound = "event_fire_done" },
	{ Name = "EVT_VIP", Desc = "EVT_VIP_SLOT", Icon = "icon_vip", BuildingID = "Cabin", AffectsUpgrade = true,
	  Duration = 0, Weight = 0, SuccessMsg = "EVT_VIP_OK", OnSuccessSound = "event_vip_done" },
	{ Name = "EVT_DIRTY", Desc = "EVT_DIRTY_SLOT", Icon = "icon_dirty", ResponseTeam = "housekeeping",
	  BuildingType = "eatery", Duration = 20, ResponseTime = 3, Efficiency = 0.5, MinLevel = 3 },
}
