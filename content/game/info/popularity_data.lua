-- How popularity turns into tourist arrivals and the prime-land bonus.
Popularity =
{
	{ Popularity = 0, ArrivalRate = 0.5, PrimeBonus = 0 },
	{ Popularity = 40, ArrivalRate = 1.0, PrimeBonus = 0.1 },
}
