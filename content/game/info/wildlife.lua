-- The island's animals. Speed is in screens per second; a flock's ends lie between
-- MinTravelDist and MaxTravelDist screens apart.
wildlife = {
	{ Name = "parrots", Domain = "air", Sprite = "bird_fly", Movement = 3, MaxFlock = 4, Speed = 0.15,
	  Facing = "rotate", MinTravelDist = 0.2, MaxTravelDist = 1.5 },
	{ Name = "boars", Domain = "land", Sprite = "boar_walk", Movement = 3, MaxFlock = 1, Speed = 0.05,
	  Facing = "horizontal", MinTravelDist = 0.1, MaxTravelDist = 0.8 },
	{ Name = "fish", Domain = "water", Sprite = "fish_swim", Movement = 3, Speed = 0.05, Facing = "rotate",
	  MinTravelDist = 0.1, MaxTravelDist = 0.6 },
	{ Name = "dolphin", Domain = "water", Sprite = "dolphin_up", ExitEffect = "dolphin_down", Movement = 1 },
}
