AudioSegments = {
  { Name = "main_theme", File = "a.ogg", Bias = 2, Order = -1, Row = 1e9 },
  { Name = "MAIN_THEME", File = "b.ogg" },
  { Name = "", File = "" },
  42,
  { Name = "x", File = "x.mod", Bias = 0/0, Order = 0/0, Row = -1e308 },
}
