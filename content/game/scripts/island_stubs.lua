-- What the island calls on the screens, the heads-up display and the critters. Those come later;
-- until then each call is written to the log so that a run can be followed. A screen script that
-- defines one of these replaces it: only names not yet defined are set here.

local function stub(name)
  if _G[name] == nil then
    _G[name] = function(...)
      local args = {}
      for i = 1, select("#", ...) do args[#args + 1] = tostring((select(i, ...))) end
      print(name .. " " .. table.concat(args, " "))
    end
  end
end

for _, name in ipairs({ "ShowPauseMenu", "TogglePauseMenu", "RefreshBuildingTab", "RefreshSelectBuildingUI",
                        "ShowTrophyPopup", "FindCritter", "CheatNextLevel", "ShowBuildingInfo",
                        "RefreshBuildingInfo" }) do
  stub(name)
end
