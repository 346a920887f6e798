-- The level editor's script side. The editor passes every file name as a quoted string; these
-- functions only hand it to the island.

function OnStartEditor()
end

function OnStopEditor()
  CloseEditorBuildingUI()
end

-- Key 0 in the level editor.
function ShowEditor()
end

-- Key B in the level editor: the building picker, a button for each building of the table; a
-- click hands that building to the island's building tool, which places it where the designer
-- clicks next.
local PICKER_PANEL = 'editor_buildings'
local PICKER_SLOTS = 30
EditorBuildingNames = {}

function OpenEditorBuildingUI()
  local ui = GetUIMan and GetUIMan()
  if not ui then return end
  local panel = ui:GetPanel(PICKER_PANEL) or ui:AddPanel('ui/editor_buildings.ui')
  if not panel then return end
  if type(Buildings) ~= 'table' then ReadDataFile('info/buildings.lua') end
  EditorBuildingNames = {}
  for _, record in ipairs(type(Buildings) == 'table' and Buildings or {}) do
    if type(record) == 'table' and type(record.Name) == 'string' then
      table.insert(EditorBuildingNames, record.Name)
    end
  end
  for i = 1, PICKER_SLOTS do
    local button = panel:GetWidgetByName('pick_' .. i)
    if button then
      local name = EditorBuildingNames[i]
      if name then button:SetText(name) end
      button:SetIsVisible(name ~= nil)
    end
  end
  panel:SetIsVisible(true)
  ui:PushPanelToFront(panel)
end

function CloseEditorBuildingUI()
  local ui = GetUIMan and GetUIMan()
  local panel = ui and ui:GetPanel(PICKER_PANEL)
  if panel then panel:SetIsVisible(false) end
end

function PickEditorBuilding(i)
  local name = EditorBuildingNames[i]
  CloseEditorBuildingUI()
  local glade = GetGlade and GetGlade()
  if name and glade then glade:BuildBuilding(name) end
end

function SaveGroveFile(file)
  if type(file) ~= 'string' or file == '' then
    print('SaveGroveFile: no file name')
    return false
  end
  return GetGlade():Save(file)
end

function LoadGroveFile(file)
  if type(file) ~= 'string' or file == '' then
    print('LoadGroveFile: no file name')
    return false
  end
  return GetGlade():Load(file)
end
