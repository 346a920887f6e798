-- Called once the engine is up; later subsystems add their own set-up here.
function OnStartUp()
end

-- Called with the chosen language's name after OnStartUp.
function SetupLanguage(language)
end

-- Called once the engine has started, before the game loads.
function ReloadGame()
end

-- Called while the game loads: the screens made from panel files. The engine adds "credits".
function OnInitUI()
  AddGameScreen("MainMenu", "ui/main_menu.ui", "", "")
  AddGameScreen("Options", "ui/options.ui", "", "")
end
