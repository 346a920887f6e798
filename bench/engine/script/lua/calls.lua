-- Function calls, closures, varargs and method calls.
local n = tonumber(arg and arg[1]) or 3
local function fib(k) if k < 2 then return k end return fib(k - 1) + fib(k - 2) end
local function adder(a) return function(b) return a + b end end
local function sum(...) local s = 0 for i = 1, select('#', ...) do s = s + (select(i, ...)) end return s end
local Point = {}
Point.__index = Point
function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end
function Point:move(dx, dy) self.x = self.x + dx self.y = self.y + dy return self end
local total = 0
for r = 1, n do
  total = total + fib(29)
  local add3 = adder(3)
  for i = 1, 600000 do total = total + add3(i) + sum(i, 1, 2) end
  local p = Point.new(0, 0)
  for i = 1, 1000000 do p:move(1, -1) end
  total = total + p.x
end
io.write(total, "\n")
