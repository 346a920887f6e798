-- The story, credits and trophy screens' scripts, and the announcement of an earned trophy over
-- whatever screen is up.

function OnEnterStory()
end

function OnExitStory()
end

function OnEnterCredits()
end

function OnExitCredits()
end

local records

-- The trophy of that id from the trophy table, read once.
local function TrophyRecord(id)
  if not records then
    records = {}
    local ok = ReadDataFile("info/trophies_data.lua")
    if ok and type(Trophies) == "table" then
      for _, t in ipairs(Trophies) do records[t.TrophyID] = t end
    end
  end
  return records[tonumber(id)]
end

function OnEnterTrophy()
end

function OnExitTrophy()
  HideTrophyPopup()
end

-- The popup names the trophy; the screens that announce it wait while it is visible.
function ShowTrophyPopup(id)
  print("ShowTrophyPopup " .. tostring(id))
  local ui = GetUIMan and GetUIMan()
  if not ui then return end
  local panel = ui:GetPanel("trophy_popup") or ui:AddPanel("ui/trophy_popup.ui")
  if not panel then return end
  local record = TrophyRecord(id)
  if record then
    local image = panel:GetWidgetByName("trophy_popup_image")
    if image then image:SetAllImage(record.BaseImage .. "_available") end
    local name = panel:GetWidgetByName("trophy_popup_name")
    if name then name:SetText(record.Name) end
    local desc = panel:GetWidgetByName("trophy_popup_desc")
    if desc then desc:SetText(record.Desc) end
  end
  panel:SetIsVisible(true)
  ui:PushPanelToFront(panel)
end

function HideTrophyPopup()
  local ui = GetUIMan and GetUIMan()
  local panel = ui and ui:GetPanel("trophy_popup")
  if panel then panel:SetIsVisible(false) end
end
