-- Words the game hides in names and texts the player types.
-- From: a word or a list of words ("?" stands for any one character,
-- letters match in any case); To: what each match becomes (default "-").
Swear = {
	{ From = "darn" },
	{ From = { "heck", "h?ck" }, To = "h*ck" },
	{ From = { "blast", "bl?st" }, To = "*****" },
	{ From = "crud", To = "****" },
	{ From = "bilge" },
}
