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

-- The prompt box over any screen: the text of a string-table key, with an optional second text.
function CreatePrompt(key, message)
  return ShowPromptBox(key or '', message or '')
end

-- The Yes/No box with the question of a string-table key; the answer's script text runs as given
-- when the player picks it (an empty one does nothing).
function QueryYesNo(key, yesScript, noScript)
  return ShowYesNoBox(key or '', yesScript or '', noScript or '')
end
