-- Numeric loops and arithmetic: the interpreter's inner dispatch.
local n = tonumber(arg and arg[1]) or 3
local acc = 0
for r = 1, n do
  for i = 1, 8000000 do
    local x = i % 7
    if x < 3 then acc = acc + x * 2 elseif x == 5 then acc = acc - 1 else acc = acc + i / 1000 end
  end
  local j = 0
  while j < 3000000 do j = j + 1 acc = acc + (j % 3) end
end
io.write(string.format("%.0f\n", acc))
