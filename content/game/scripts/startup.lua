-- Called once the engine is up and again once the screens exist: whatever it sets up must bear
-- being set up twice.
function OnStartUp()
end

-- Called with the chosen language's name after OnStartUp, and by the language popup for the one the
-- player picks: the panels draw with that language's fonts, and the popup shows it pressed.
function SetupLanguage(language)
  GameLanguage = language
  ResetFonts('fonts/fonts.lua', language)
  MarkLanguage()
end

function MarkLanguage()
  local ui = GetUIMan and GetUIMan()
  local panel = ui and ui:GetPanel('Language')
  if not panel then return end
  for _, name in ipairs({ 'English', 'Japanese' }) do
    local current = string.lower(name) == GameLanguage
    local button = panel:GetWidgetByName(name)
    if button then
      button:SetOffImage(current and 'ui_img/button_click.png' or 'ui_img/button_off.png')
    end
    local mark = panel:GetWidgetByName(name .. 'Mark')
    if mark then mark:SetIsVisible(current) end
  end
end

-- Called once the engine has started, before the game loads.
function ReloadGame()
end

-- Called while the game loads: the screens made from panel files and the panels the level's HUD
-- finds by name. The application adds "loading", "MainMenu", "map", "help", "story", "trophy",
-- "credits", "highscore" and "game".
function OnInitUI()
  AddGameScreen("Options", "ui/options.ui", "", "")
  local ui = GetUIMan()
  -- The timed mode fills its summary's figures before it asks for it to be shown, so the panel
  -- stands ready (hidden) from the start.
  for _, file in ipairs({ 'ui/events.ui', 'ui/event_building.ui', 'ui/summary_timed.ui' }) do
    local panel = ui:AddPanel(file)
    if panel then panel:SetIsVisible(false) end
  end
end

-- The menu screens show the version they were built as.
function SetBuildVersion(version)
  BuildVersion = version
end

-- The map offers the first island, every island the player has reached (a won level names the
-- next one), and the island after one the player has won, which also opens an island no goal
-- names, as the timed one.
local function LevelOpen(index)
  if index == 1 then return true end
  local level, before = Levels[index], Levels[index - 1]
  if not GetLevelStatus then return false end
  return GetLevelStatus(level.Name) > 0 or GetLevelStatus(before.Name) >= 2
end

function OnEnterMap()
  local panel = GetUIMan():GetPanel('map_screen')
  if not panel or type(Levels) ~= 'table' then return end
  local offered = {}
  for i, level in ipairs(Levels) do
    local button = panel:GetWidgetByName('Level' .. i)
    if button then
      local open = type(level) == 'table' and type(level.Name) == 'string' and LevelOpen(i)
      button:SetIsVisible(open)
      if open then offered[#offered + 1] = level.Name end
    end
  end
  print('The map offers ' .. table.concat(offered, ' '))
end

-- Hides the named popups at once: a screen's popups end with it.
local function HidePopups(names)
  local ui = GetUIMan()
  for _, name in ipairs(names) do
    local popup = ui:GetPanel(name)
    if popup then popup:SetIsVisible(false) end
  end
end

-- The quit question Escape asks on the map ends with it: the island that a click on the map starts
-- keeps Escape for its pause menu, and the question would stand over the island beside it.
function OnExitMap()
  HidePopups({ 'YesNo' })
end

function OnEnterHelp()
end

function OnExitHelp()
end

-- The high-score screen opens on the local table of the normal game.
function OnEnterHighscore()
  local screen = GetHighscoreState()
  if screen then screen:RefreshHighscore('normal', true) end
end

function OnExitHighscore()
end

-- A level starts for, and is saved into, the current profile: a player who has none current yet
-- plays as the first profile, made here in the game's language when there is none at all.
local function EnsureProfile()
  local rms = GetRMS and GetRMS()
  if not rms or rms:ProfileValid() then return end
  if rms:GetProfileC() == 0 then
    if not rms:AddProfile('Player', GameLanguage or 'english', '') then return end
    -- As every new player, with the help tips on.
    if SetHintEnabled then SetHintEnabled(true) end
  end
  rms:SetProfile(0)
end

-- The Settings popup's "Hints" box stands for the current player's hints, which the help tips
-- read; with no player yet, for those a new player starts with.
local function HintsBox()
  local ui = GetUIMan and GetUIMan()
  local panel = ui and ui:GetPanel('Settings')
  local box = panel and panel:GetWidgetByName('HintsOn')
  if box and box.IsChecked then return box end
  return nil
end

-- The menu's SETTINGS, once the application has opened the popup.
function RefreshSettings()
  local box, rms = HintsBox(), GetRMS and GetRMS()
  if not box then return end
  local on = true
  if rms and rms:ProfileValid() and IsHintEnabled then on = IsHintEnabled() end
  box:SetChecked(on)
end

-- The box clicked (it has flipped already): the player's tips follow it. Hints are a player's own,
-- so a player who has none yet becomes the first profile here, as Play would make it.
function OnHintsBox()
  local box = HintsBox()
  if not box or not SetHintEnabled then return end
  EnsureProfile()
  local rms = GetRMS and GetRMS()
  if not rms or not rms:ProfileValid() then return end
  SetHintEnabled(box:IsChecked())
  rms:Save()
  print('Hints ' .. (IsHintEnabled() and 'on' or 'off') .. ' for ' .. rms:GetName())
end

-- From the map: the level loads as the game screen is entered. The load waits for the game's
-- next frame and then starts the level or brings back the player's saved island of it. A mode
-- ("timed", "timeless") is the way the map plays that island; a saved island already played in
-- it keeps its mode and the days it has counted.
function StartLevel(name, mode)
  local game = GetGame()
  if not game then return end
  EnsureProfile()
  PendingGameMode = nil
  if type(mode) == 'string' and mode ~= '' and not (GetLevelMode and GetLevelMode(name) == mode) then
    PendingGameMode = mode
  end
  game:LoadLevel(name)
  -- The loaded island restores the player's saved island of this level, or starts it afresh.
  GoState('game', 0)
end

-- The island has started (or come back) by now: a mode the map asked for replaces the normal one,
-- and the saved island holds it from the start.
function OnEnterGame()
  local mode = PendingGameMode
  PendingGameMode = nil
  if not mode then return end
  local glade = GetGlade and GetGlade()
  if not glade then return end
  glade:SetGameMode(mode)
  glade:SaveToRMS()
  print('Level ' .. tostring(glade:GetCurrentLevelName()) .. ' runs in the ' .. mode .. ' mode')
end

-- The HUD's pause button.
function TogglePause()
  local game = GetGame()
  if not game then return end
  if game:IsPaused() then game:SetGameState('run') else game:SetGameState('pause') end
  print('Game paused: ' .. tostring(game:IsPaused()))
end

-- The HUD's menu button: the level ends and the main menu comes back.
function LeaveLevel()
  local game = GetGame()
  if game then game:ShutdownLevel() end
  GoState('MainMenu', 0)
end

-- Escape everywhere but in a level. HardQuitGame is a plain function of the script interface, not a
-- method of the Script object.
function QuitGame()
  QueryYesNo('QUIT_YESNO', 'HardQuitGame()', '')
end

-- The main menu shows the sample movie beside it while it is up.
function OnEnterMenu()
  GetUIMan():AddPanel('ui/flash_sample.ui')
end

-- The popups the menu opens end with it. Play lies outside them, and one left up would stay over
-- the map and the island: a player chosen, made or deleted there would take over the running
-- island, which is then saved into that player's profile.
local MENU_POPUPS = { 'CreateProfile', 'YesNo', 'Prompt', 'Language', 'Settings' }

function OnExitMenu()
  local ui = GetUIMan()
  local p = ui:GetPanel('FlashSample')
  if p then ui:RemovePanel(p) end
  HidePopups(MENU_POPUPS)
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
