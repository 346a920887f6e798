-- The console's settings: the first script on the main script state. It also
-- brings in the game's start-up functions, which the engine calls next.
Console = {
  TextHeight = 0.35,        -- where the newest log line sits, as a fraction of the screen height
  PromptPos = 0.4,
  BackgroundHeight = 0.45,  -- the backdrop covers the screen from the top down to here
}

dofile("scripts/shell.lua")
dofile("scripts/startup.lua")
dofile("scripts/progress.lua")
dofile("scripts/editor.lua")
dofile("scripts/screens.lua")
dofile("scripts/island.lua")
dofile("scripts/upgrades.lua")
