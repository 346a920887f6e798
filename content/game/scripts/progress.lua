-- The game's answers to goals, stages, levels and days. The screens that show them come later; until
-- then each call is written to the log so that a run can be followed.

-- The statistics keep the day's, the level's and all time's figures in the profile's integers from
-- 1000 up, 33 to a bank: all time first, then the level, then the day.
local BANK_ALL, BANK_MAP, BANK_DAY = 1000, 1033, 1066
local INCOME = 0

-- Money the island earned: the income counter of the three banks, so that the day's score (income
-- less expense of the day bank) is what the day brought in less what it cost.
function AddIncome(amount)
  local rms = GetRMS and GetRMS()
  if not rms or type(amount) ~= "number" or amount <= 0 then return end
  for _, base in ipairs({ BANK_DAY, BANK_MAP, BANK_ALL }) do
    local value = rms:GetInt(base + INCOME) + math.floor(amount)
    if value > 2147483647 then value = 2147483647 end
    rms:SetInt(base + INCOME, value)
  end
end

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

-- The build buttons along the bottom of the level screen. The sample offers the same six buildings
-- on every island, in this order; the HUD prices them against the gold and shows which still wait
-- for a blueprint or its research, so a new player level or a finished blueprint only asks again.
-- The guards' lodge answers fires and the workshop sends the builders: a burnt one can be rebuilt.
BUILD_OPTIONS = { "Cabin", "Hotel", "Guards", "Kitchen", "IceStall", "Workshop" }

function RefreshSelectBuildingUI(refreshList, refreshButtons)
  local glade = GetGlade and GetGlade()
  if not glade then return end
  glade:ClearSelectBuildingUI()
  for i, name in ipairs(BUILD_OPTIONS) do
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

-- The timed mode has filled its summary panel: show it.
function StartTimedModeSummary()
  print("StartTimedModeSummary")
  local ui = GetUIMan and GetUIMan()
  if ui and not ui:GetPanel("summary_timed") then ui:AddPanel("ui/summary_timed.ui") end
end

-- The tester's shortcut past a level (Ctrl+N on a cheating profile): the level counts as won, and
-- the one after it in the levels table comes next.
function CheatNextLevel()
  local glade = GetGlade and GetGlade()
  if not glade then return end
  local current, nextLevel = glade:GetCurrentLevelName(), ""
  for i, level in ipairs(Levels or {}) do
    if level.Name == current and Levels[i + 1] then nextLevel = Levels[i + 1].Name end
  end
  print("CheatNextLevel " .. tostring(current) .. " " .. nextLevel)
  glade:OnLevelComplete(nextLevel)
end
