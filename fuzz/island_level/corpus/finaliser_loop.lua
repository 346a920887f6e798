UID = { Value = 4 }
local p = newproxy and newproxy(true)
if p then getmetatable(p).__gc = function() while true do end end end
Tiles = { { ID = 8, X = 2, Y = 2 } }
