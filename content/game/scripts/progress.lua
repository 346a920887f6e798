-- The game's answers to goals, stages, levels and days. The screens that show them come later; until
-- then each call is written to the log so that a run can be followed.

-- A new day begins: the day bank starts from nothing, so each day's score is that day's profit.
function OnNewDay()
  if GetStatistics then GetStatistics():OnNewDay() end
  print("OnNewDay")
end

-- A goal with the Script "_default" was completed. The sample gives no reward here: only one
-- completion script runs when several goals complete at once.
function OnGoalComplete(name, desc)
  print("OnGoalComplete " .. tostring(name) .. " " .. tostring(desc))
end

-- The build buttons along the bottom of the level screen. The sample offers these six buildings,
-- in this order, on every island that LEVEL_BUILD_OPTIONS does not name; the HUD prices them
-- against the gold and shows which still wait for a blueprint or its research, so a new player
-- level or a finished blueprint only asks again.
-- The guards' lodge answers fires and the workshop sends the builders: a burnt one can be rebuilt.
BUILD_OPTIONS = { "Cabin", "Hotel", "Guards", "Kitchen", "IceStall", "Workshop" }

-- Coral Bay has its kitchen from the start and wants clean air: its fourth button offers the eco
-- hut, which only its eco site's area takes.
LEVEL_BUILD_OPTIONS = {
  level_2 = { "Cabin", "Hotel", "Guards", "EcoHut", "IceStall", "Workshop" },
}

function RefreshSelectBuildingUI(refreshList, refreshButtons)
  local glade = GetGlade and GetGlade()
  if not glade then return end
  glade:ClearSelectBuildingUI()
  local options = LEVEL_BUILD_OPTIONS[glade:GetCurrentLevelName()] or BUILD_OPTIONS
  for i, name in ipairs(options) do
    if i > 6 then break end
    glade:SetSelectBuildingUI(i, name)
  end
end

-- After a level's summary: the next level named by the goals starts as one picked on the map
-- does; with none left ("") the map comes back.
function StartNextLevel(name)
  print("StartNextLevel " .. tostring(name))
  if type(name) == "string" and name ~= "" and StartLevel then
    StartLevel(name)
  elseif GoState then
    GoState('map', 0)
  end
end

-- The timed mode has filled its summary panel: show it, in front of the level screen.
function StartTimedModeSummary()
  print("StartTimedModeSummary")
  local ui = GetUIMan and GetUIMan()
  if not ui then return end
  local panel = ui:GetPanel("summary_timed") or ui:AddPanel("ui/summary_timed.ui")
  if not panel then return end
  panel:SetIsVisible(true)
  ui:PushPanelToFront(panel)
  -- A trophy the island's end earned was announced just before: it stays in front, to be read
  -- and closed, instead of hiding behind the summary.
  local trophy = ui:GetPanel("trophy_popup")
  if trophy and trophy:GetIsVisible() then ui:PushPanelToFront(trophy) end
  -- The figures as the player reads them, for the log: the days the island has, the total and
  -- the best (when shown).
  local days = {}
  for i = 1, 9 do
    local figure = panel:GetWidgetByName("day_" .. i .. "_total")
    if figure and figure:GetIsVisible() then days[#days + 1] = figure:GetText() end
  end
  local total = panel:GetWidgetByName("profit_total_val")
  local best = panel:GetWidgetByName("best_score_val")
  local line = "Timed summary: " .. table.concat(days, " ") .. " total " .. (total and total:GetText() or "")
  if best and best:GetIsVisible() then line = line .. " best " .. best:GetText() end
  print(line)
end

-- The timed summary's OK: the summary goes, and with no level after a timed one, the map comes back.
function CloseTimedModeSummary()
  local ui = GetUIMan and GetUIMan()
  local panel = ui and ui:GetPanel("summary_timed")
  if panel then panel:SetIsVisible(false) end
  StartNextLevel("")
end

-- The tester's shortcut past a level (Ctrl+N on a cheating profile): the level counts as won, with
-- the next level its goals would have named. That name opens the next island and starts it afresh,
-- so a level no goal leads on from (Coral Bay, whose win returns to the map) names none: the
-- timed island the player has under way stays as it was left.
function CheatNextLevel()
  local glade = GetGlade and GetGlade()
  if not glade then return end
  local goals = GetGoals and GetGoals()
  local current, nextLevel = glade:GetCurrentLevelName(), goals and goals:GetNextLevel() or ""
  print("CheatNextLevel " .. tostring(current) .. " " .. nextLevel)
  glade:OnLevelComplete(nextLevel)
end
