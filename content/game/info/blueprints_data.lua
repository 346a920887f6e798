-- Research items of the sample game: a building named here must be researched before it can be
-- built. An entry without a Cost above 0 is no blueprint (the Cafe needs no research).
Blueprints =
{
	{ Name = "Pool", Cost = 120, MinLevel = 1, ResearchTime = 30 },
	{ Name = "Hotel", Cost = 200, MinLevel = 2, ResearchTime = 60 },
	{ Name = "Cafe", Cost = 0, MinLevel = 0, ResearchTime = 10 },
}
