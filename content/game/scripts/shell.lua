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

function OnEnterStory()
end

function OnExitStory()
end

function OnEnterTrophy()
end

function OnExitTrophy()
end

function OnEnterCredits()
end

function OnExitCredits()
end
