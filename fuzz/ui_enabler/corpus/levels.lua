UIList = {
  { Panel = "game", Widget = "deep", MinLevel = 1, DoEnable = true, ID = 7 },
  { Panel = "Game", Widget = "Build", MinLevel = 0, DoVisible = true, DoColor = 0.5 },
  { Panel = "Game", Widget = "Shop", MinLevel = 2 },
  { Panel = "Nowhere", Widget = "Shop", MinLevel = 2, DoEnable = true },
  { Panel = "Game", Widget = "Missing", MinLevel = 2, DoEnable = true },
  { Panel = "Game", Widget = "Shop", DoEnable = true },
  { Panel = "", Widget = "Shop", MinLevel = 1, DoEnable = true },
  { Panel = "Game", Widget = "Build", MinLevel = 2, DoEnable = true, DoVisible = true, DoColor = 1.5, ID = 11 },
  { Panel = "Game", Widget = "Shop", MinLevel = 0, DoEnable = true, OnActivate = "shop = (shop or 0) + 1", DoColor = 0/0 },
}
