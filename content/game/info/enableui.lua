-- HUD widgets that appear only from a player level on. Panel and Widget name the widget; MinLevel
-- the first player level that shows it; DoColor a grey level while it is locked (-1: none);
-- DoEnable and DoVisible whether locking makes it inactive and hidden.
UIList = {
  { Panel = "game_screen", Widget = "store_cap_progress1", MinLevel = 0, DoColor = -1, DoEnable = 1, DoVisible = 1, ID = 1 },
  { Panel = "game_screen", Widget = "store_cap_progress2", MinLevel = 0, DoColor = -1, DoEnable = 1, DoVisible = 1, ID = 2 },
  -- The eco figure is coloured by the island's pollution; greyed on its dark box it could not be read.
  { Panel = "game_screen", Widget = "eco_box", MinLevel = 1, DoColor = -1, DoEnable = 0, DoVisible = 0, ID = 3 },
  { Panel = "game_screen", Widget = "gamespeed_3", MinLevel = 0, DoColor = -1, DoEnable = 1, DoVisible = 0, ID = 4 },
}
