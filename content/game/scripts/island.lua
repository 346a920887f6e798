-- What the island and its panels call on the level screen: the pause menu, the building panel's
-- upgrade, the tourists' portraits and the tabs and panels of clicked objects.

-- The panel of that name; with a file, loaded (hidden) when it is not yet.
local function Panel(name, file)
  local ui = GetUIMan and GetUIMan()
  if not ui then return nil end
  local panel = ui:GetPanel(name)
  if not panel and file then
    panel = ui:AddPanel(file)
    if panel then panel:SetIsVisible(false) end
  end
  return panel
end

-- The pause menu: a modal panel of the level screen, so the island waits under it. The island asks
-- for it every frame while the window is away: showing it again changes nothing.
function ShowPauseMenu()
  local panel = Panel('pause_menu', 'ui/pause_menu.ui')
  if not panel or panel:GetIsVisible() then return end
  panel:SetIsVisible(true)
  local game = GetGame()
  if game then game:AddVisiblePanel('pause_menu', 'HidePauseMenu()', true) end
  print('Pause menu shown')
end

function HidePauseMenu()
  local panel = Panel('pause_menu')
  if panel then panel:SetIsVisible(false) end
  local game = GetGame()
  if game then game:RemoveVisiblePanel('pause_menu') end
end

-- The goal list's "About the goal": the current goal's long text and its conditions, over the list.
function ShowCurrentGoal()
  local panel = Panel('goalcurrent', 'ui/goalcurrent.ui')
  local goals = GetGoals and GetGoals()
  if not panel or not goals then return end
  goals:RefreshCurrentGoalUI()
  panel:SetIsVisible(true)
  GetUIMan():PushPanelToFront(panel)
  local game = GetGame()
  if game then game:AddVisiblePanel('goalcurrent', 'HideCurrentGoal()', false) end
  print('Current goal shown: ' .. goals:GetCurrentGoalName())
  -- What the player reads there, for a look at the log.
  local lines = {}
  local desc = panel:GetWidgetByName('goal_desc')
  if desc then lines[#lines + 1] = desc:GetText() end
  for n = 1, 4 do
    local row = panel:GetWidgetByName('itemlist_' .. n)
    local label = panel:GetWidgetByName('itemlist_' .. n .. '_text')
    if row and label and row:GetIsVisible() then lines[#lines + 1] = label:GetText() end
  end
  print('Current goal reads: ' .. table.concat(lines, ' | '))
end

function HideCurrentGoal()
  local panel = Panel('goalcurrent')
  if panel then panel:SetIsVisible(false) end
  local game = GetGame and GetGame()
  if game then game:RemoveVisiblePanel('goalcurrent') end
end

-- The goal list's Close and the HUD's goals tab: the goal's details stand on the list and go with it.
function HideGoalList()
  local panel = Panel('goallist')
  if panel then panel:SetIsVisible(false) end
  local game = GetGame and GetGame()
  if game then game:RemoveVisiblePanel('goallist') end
  HideCurrentGoal()
end

-- Escape in a level.
function TogglePauseMenu()
  local panel = Panel('pause_menu')
  if panel and panel:GetIsVisible() then HidePauseMenu() else ShowPauseMenu() end
end

-- The building panel's upgrade button: the selected building becomes the upgrade the player's
-- level offers for it; the island refuses one the player cannot pay for.
function UpgradeCurrentBuilding(fromPanel)
  local glade = GetGlade and GetGlade()
  local building = glade and glade:GetCurrentBuilding()
  if not building then return false end
  local upgrade = building:GetUpgradeName()
  if upgrade == '' then return false end
  -- An upgrade under way carries the new name already.
  local name = building:GetName()
  local gold = GetResource():GetResourceC('Gold')
  local done = glade:UpgradeCurrentBuilding(upgrade)
  -- The statistics count the gold the upgrade took, after any consultant's discount.
  if done and GetStatistics then GetStatistics():BuildingUpgraded(upgrade, gold - GetResource():GetResourceC('Gold')) end
  print('Upgrade of ' .. name .. ' to ' .. upgrade .. (done and ' started' or ' refused'))
  return done
end

-- A tourist's portrait: the camera goes to its own tourist (by id; without one, the first of the
-- kind) and selects it, which opens its panel.
function FindCritter(name, select, id)
  local glade = GetGlade and GetGlade()
  if not glade then return end
  if id then
    glade:GoToCritter(name, select, id)
  else
    glade:GoToCritter(name, select)
  end
end

local function GameScreenWidget(name)
  local screen = Panel('game_screen')
  return screen and screen:GetWidgetByName(name)
end

-- The tip explains the HUD widget of that name while it shows (once per profile, as all tips).
local function TipAt(tip, widgetName)
  local widget = GameScreenWidget(widgetName)
  if widget and widget:GetIsVisible() and GetHelp then GetHelp():TriggerHelpWidget(tip, widget, 0.5) end
end

-- A clicked building: its panel is the HUD's own. A building the player can upgrade explains its
-- upgrade button the first time one is offered.
function ShowBuildingInfo(name)
  TipAt('TIP_UPGRADE_BUILDING', 'upgrade_btn')
end

-- The selected building is being demolished: the first time, its progress line explains demolition.
function RefreshBuildingInfo()
  TipAt('TIP_DESTROY_BUILDING', 'info_progress')
end

-- The HUD has been made (or made again): its build options are offered afresh.
function RefreshBuildingTab()
  RefreshSelectBuildingUI(true, true)
end

-- A crop on a field has no panel of its own: the hover text names it.
function ShowPlantInfo(name)
  local text = GameScreenWidget('info_txt')
  if not text then return end
  text:SetText('TOOLTIP_' .. string.upper(tostring(name)))
  local background = GameScreenWidget('info_txt_bg')
  if background then background:SetIsVisible(true) end
end

-- The HUD's Plants button opens the field tools over it, and closes them again.
function TogglePlantsPanel()
  local panel = Panel('plants_tools', 'ui/plants.ui')
  if not panel then return end
  if panel:GetIsVisible() then
    HidePlantsPanel()
    return
  end
  panel:SetIsVisible(true)
  local ui = GetUIMan()
  if ui then ui:PushPanelToFront(panel) end
  local game = GetGame()
  if game then game:AddVisiblePanel('plants_tools', 'HidePlantsPanel()', false) end
end

function HidePlantsPanel()
  local panel = Panel('plants_tools')
  if panel and panel:GetIsVisible() then panel:SetIsVisible(false) end
  local game = GetGame()
  if game then game:RemoveVisiblePanel('plants_tools') end
end

-- The field tools: tilling, planting a crop (the resource's name), uprooting; and the harvest and
-- the felling, done by the builders of the selected workshop for as long as it stays selected.
local FIELD_TOOLS = {
  till = function(glade) glade:StartTilling() end,
  uproot = function(glade) glade:SetUprootBrush() end,
  harvest = function(glade) glade:SetHarvestBrush() end,
  chop = function(glade) glade:SetChopWoodBrush() end,
}
local FIELD_WORK = { harvest = true, chop = true }

function StartFieldTool(tool)
  local glade = GetGlade and GetGlade()
  if not glade then return end
  tool = tostring(tool)
  HidePlantsPanel()
  if FIELD_WORK[tool] then
    local building = glade:GetCurrentBuilding()
    if not building or building:GetType() ~= 'workshop' then
      print('Field tool ' .. tool .. ' waits for a workshop')
      CreatePrompt('FIELD_SELECT_WORKSHOP', '')
      return
    end
  end
  local start = FIELD_TOOLS[tool]
  if start then start(glade) else glade:Plant(tool) end
  print('Field tool ' .. tool)
end
