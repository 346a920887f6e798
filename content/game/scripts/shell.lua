-- The application's script hooks: the keys it binds and the screens' enter and exit functions.
-- Loaded before the game's own scripts, which may define any of these again with more to do.

-- A released left button, as a widget's event number.
local EVENT_LMB_RELEASE = 14

-- The widget of a visible panel, or nil.
local function VisibleWidget(panelName, widgetName)
  local panel = GetUIMan():GetPanel(panelName)
  if not panel or not panel:GetIsVisible() then return nil end
  return panel:GetWidgetByName(widgetName)
end

-- Enter answers the prompt box when one is up...
function ShutdownPrompt()
  local ok = VisibleWidget('Prompt', 'btn_ok')
  if ok then ok:FireEvent(EVENT_LMB_RELEASE) end
end

-- ...and accepts the new profile's name when that popup is up.
function CreateProfileEnter()
  local ok = VisibleWidget('CreateProfile', 'OKWidget')
  if ok then ok:FireEvent(EVENT_LMB_RELEASE) end
end

-- The players' popup ("CreateProfile"): one button per stored player, at most seven, each with a
-- delete button beside it. The application checks a new name's length and closes the popup; the
-- scripts then make, choose and delete the players through the profile store.
local PLAYER_ROWS = 7

local function PlayersPanel()
  local ui = GetUIMan and GetUIMan()
  return ui and ui:GetPanel('CreateProfile')
end

local function ClosePlayers()
  local close = VisibleWidget('CreateProfile', 'btn_ok')
  if close then close:FireEvent(EVENT_LMB_RELEASE) end
end

-- The rows show the stored players' names, the one who plays on a pressed button; the rows past
-- the last player are hidden.
function RefreshPlayers()
  local rms, panel = GetRMS and GetRMS(), PlayersPanel()
  if not rms or not panel then return end
  local count = rms:GetProfileC()
  local playing = rms:ProfileValid() and rms:GetCurrentProfile() + 1 or 0
  for i = 1, PLAYER_ROWS do
    local shown = i <= count
    local button, delete = panel:GetWidgetByName('Player' .. i), panel:GetWidgetByName('Delete' .. i)
    if button then
      button:SetIsVisible(shown)
      button:SetText(shown and rms:GetNameFromID(i - 1) or '')
      button:SetOffImage(i == playing and 'ui_img/button_click.png' or 'ui_img/button_off.png')
    end
    if delete then delete:SetIsVisible(shown) end
  end
end

-- A player picked from the list plays from now on with their own progress.
-- The store, when the row names one of its players; else nil.
local function StoreWithPlayer(row)
  local rms = GetRMS and GetRMS()
  if not rms or type(row) ~= 'number' or row < 1 or row > rms:GetProfileC() then return nil end
  return rms
end

function ChoosePlayer(row)
  local rms = StoreWithPlayer(row)
  if not rms then return end
  rms:SetProfile(row - 1)
  rms:Save()
  if GetStatistics then GetStatistics():OnNewProfile() end
  RefreshPlayers()
  ClosePlayers()
end

function AskDeletePlayer(row)
  if not StoreWithPlayer(row) then return end
  QueryYesNo('PROFILE_DELETE_QUESTION', 'DeletePlayer(' .. math.floor(row) .. ')', '')
end

-- Deleting the player who plays hands the game to another player or to none: the prompt says
-- which, so that nobody plays on under a name they did not choose.
function DeletePlayer(row)
  local rms = StoreWithPlayer(row)
  if not rms then return end
  local wasPlaying = rms:GetCurrentProfile() == row - 1
  rms:DeleteProfile(row - 1)
  rms:Save()
  if GetStatistics then GetStatistics():OnNewProfile() end
  RefreshPlayers()
  if not wasPlaying then return end
  if rms:ProfileValid() then
    CreatePrompt('PROFILE_NOW_PLAYING', rms:GetName())
  else
    CreatePrompt('PROFILE_NONE_CHOSEN', 'PROFILE_NONE_CHOSEN_TXT')
  end
end

-- The OK of the popup, after the application has checked the length: a new player of that name,
-- unless the name cannot be used, is taken already, or the list is full; each refusal says why.
function CreatePlayerFromPopup()
  local rms, panel = GetRMS and GetRMS(), PlayersPanel()
  if not rms or not panel then return end
  local field = panel:GetWidgetByName('Name')
  local name = field and field:GetText() or ''
  -- Too short: the application has said so already.
  local characters = 0
  for _ in string.gmatch(name, '[^\128-\191]') do characters = characters + 1 end
  if characters < 3 then return end
  if rms:GetProfileC() >= rms:GetMaxProfileC() then
    CreatePrompt('PROFILE_LIST_FULL', '')
  elseif not rms:IsValidProfileName(name) then
    CreatePrompt('PROFILE_NAME_INVALID', '')
  elseif rms:ProfileNameExists(name, false) then
    CreatePrompt('PROFILE_NAME_TAKEN', '')
  -- Made in the language the game shows now (SetupLanguage keeps GameLanguage to the one chosen).
  elseif rms:AddProfile(name, GameLanguage or 'english', '') then
    -- Help tips lead a new player: the new profile (now the current one) starts with its hints on,
    -- until the player switches them off in the Settings popup.
    if SetHintEnabled then SetHintEnabled(true) end
    rms:Save()
    if GetStatistics then GetStatistics():OnNewProfile() end
    if field then field:SetText('') end
  end
  RefreshPlayers()
end

-- F3 and F4: a screenshot of the whole screen and one at half size, under the next number no
-- screenshot has yet, so that one taken in an earlier run is never written over.
ScreenshotCount = ScreenshotCount or 0

local function FreeScreenshotName(prefix)
  while true do
    ScreenshotCount = ScreenshotCount + 1
    local name = prefix .. ScreenshotCount
    local taken = io.open(name .. '.bmp', 'rb')
    if not taken then return name end
    taken:close()
  end
end

function CaptureAutoScreenshot()
  TakeScreenshot(FreeScreenshotName('screenshot_'), false)
end

function CaptureMiniScreenshot()
  TakeScreenshot(FreeScreenshotName('mini_'), true)
end

-- Called once the screens exist, before the main menu is entered: the menu's background scene
-- comes with its screen, so the sample content adds nothing here.
function SetupMainMenuAnim()
end
