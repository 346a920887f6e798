-- The level editor's script side. The editor passes every file name as a quoted string; these
-- functions only hand it to the island.

function OnStartEditor()
end

function OnStopEditor()
end

-- Key 0 in the level editor.
function ShowEditor()
end

-- Key B in the level editor: the sample game has no building picker; "BuildBuilding" on the
-- island places one by name.
function OpenEditorBuildingUI()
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
