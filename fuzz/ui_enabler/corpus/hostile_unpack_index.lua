UIList = {}
local t = {} for i = 1, 7000 do t[i] = { Panel = 'Game', Widget = 'Build', MinLevel = i } end
for i = 1, 3000 do UIList = { unpack(t) } end
_G['UIList\0'] = 1
setmetatable(_G, { __index = function() error('no') end })
