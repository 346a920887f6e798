-- The twice-as-busy level's arrivals: twice the busy level's, so that its doubled beds fill as
-- fast as the busy level's do.
Popularity =
{
	{ Popularity = 0, ArrivalRate = 20.0, PrimeBonus = 0 },
	{ Popularity = 40, ArrivalRate = 40.0, PrimeBonus = 0.1 },
}
