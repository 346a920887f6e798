-- Music pieces that scripts start by name with Audio:PlaySegment(name).
AudioSegments =
{
	{ Name = "island_groove", File = "sounds/island_groove.mod", Bias = 0.8, Order = 0, Row = 0 },
	{ Name = "main_theme", File = "sounds/theme_main.ogg", Bias = 1.0, Order = 0, Row = 0 },
}
