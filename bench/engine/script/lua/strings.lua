-- String building, formatting, patterns and the string cache.
local n = tonumber(arg and arg[1]) or 1
local total = 0
for r = 1, n do
  local parts = {}
  for i = 1, 100000 do parts[#parts + 1] = string.format("%d:%s", i, "item" .. (i % 100)) end
  local text = table.concat(parts, ",")
  for num, word in text:gmatch("(%d+):(%a+)") do total = total + #word end
  local replaced, count = text:gsub("item(%d)", "x%1")
  total = total + count + #replaced
  for i = 1, 200000 do
    local s = "key" .. i
    total = total + #s:upper() + (s:find("9", 1, true) or 0)
  end
  total = total + #string.rep("ab", 100000):reverse()
end
io.write(total, "\n")
