-- Called once the engine is up; later subsystems add their own set-up here.
function OnStartUp()
end

-- Called with the chosen language's name after OnStartUp: the panels draw with that language's
-- fonts.
function SetupLanguage(language)
  ResetFonts('fonts/fonts.lua', language)
end

-- Called once the engine has started, before the game loads.
function ReloadGame()
end

-- Called while the game loads: the screens made from panel files. The engine adds "MainMenu" and
-- "credits".
function OnInitUI()
  AddGameScreen("Options", "ui/options.ui", "", "")
end

-- The main menu shows the sample movie beside it while it is up.
function OnEnterMenu()
  GetUIMan():AddPanel('ui/flash_sample.ui')
end

function OnExitMenu()
  local ui = GetUIMan()
  local p = ui:GetPanel('FlashSample')
  if p then ui:RemovePanel(p) end
end
