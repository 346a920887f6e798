-- The busy level's arrivals: guests land twenty times as fast as in the sample game, so that the
-- street grid's beds fill within the first minute of play instead of a quarter of an hour.
Popularity =
{
	{ Popularity = 0, ArrivalRate = 10.0, PrimeBonus = 0 },
	{ Popularity = 40, ArrivalRate = 20.0, PrimeBonus = 0.1 },
}
