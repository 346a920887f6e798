-- Table construction, array and hash access, sorting and iteration.
local n = tonumber(arg and arg[1]) or 1
local check = 0
for r = 1, n do
  local arr = {}
  for i = 1, 300000 do arr[i] = (i * 7919) % 100003 end
  table.sort(arr)
  local map = {}
  for i = 1, 200000 do map["k" .. (i % 5000)] = i end
  local count = 0
  for k, v in pairs(map) do count = count + v end
  local objs = {}
  for i = 1, 200000 do objs[i] = {id = i, name = "n", score = i % 13} end
  for _, o in ipairs(objs) do check = check + o.score end
  for i = #arr, 1, -2 do table.remove(arr) end
  check = check + count + #arr + arr[1]
end
io.write(check, "\n")
