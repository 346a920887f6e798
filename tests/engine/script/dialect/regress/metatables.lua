-- Plain Lua 5.1: metatables, metamethods, weak tables and proxies.
local Vec = {}
Vec.__index = Vec
function Vec.new(x, y) return setmetatable({x = x, y = y}, Vec) end
Vec.__add = function(a, b) return Vec.new(a.x + b.x, a.y + b.y) end
Vec.__sub = function(a, b) return Vec.new(a.x - b.x, a.y - b.y) end
Vec.__mul = function(a, s) return Vec.new(a.x * s, a.y * s) end
Vec.__unm = function(a) return Vec.new(-a.x, -a.y) end
Vec.__eq = function(a, b) return a.x == b.x and a.y == b.y end
Vec.__lt = function(a, b) return a.x < b.x end
Vec.__le = function(a, b) return a.x <= b.x end
Vec.__concat = function(a, b) return tostring(a) .. tostring(b) end
Vec.__tostring = function(a) return "(" .. a.x .. "," .. a.y .. ")" end
Vec.__call = function(self, k) return self[k] end
function Vec:len2() return self.x * self.x + self.y * self.y end

local a, b = Vec.new(1, 2), Vec.new(3, 4)
assert((a + b) == Vec.new(4, 6))
assert((b - a) == Vec.new(2, 2))
assert((a * 3).y == 6)
assert((-a).x == -1)
assert(a < b and a <= b and not (b < a) and b > a)
assert(a ~= b and a == Vec.new(1, 2))
assert(a .. b == "(1,2)(3,4)")
assert(tostring(a) == "(1,2)")
assert(a("y") == 2)
assert(b:len2() == 25)
assert(getmetatable(a) == Vec)

-- __index and __newindex as functions; rawget/rawset bypass them.
local log = {}
local proxy = setmetatable({}, {
  __index = function(t, k) return k .. "!" end,
  __newindex = function(t, k, v) log[#log + 1] = k rawset(t, k, v) end,
})
assert(proxy.hello == "hello!")
proxy.x = 1
proxy.x = 2  -- exists now: no __newindex
assert(#log == 1 and proxy.x == 2 and rawget(proxy, "y") == nil)

-- Inheritance chain.
local Base = {kind = "base"}
Base.__index = Base
function Base.describe(self) return self.kind end
local Derived = setmetatable({kind = "derived"}, {__index = Base})
Derived.__index = Derived
local d = setmetatable({}, Derived)
assert(d:describe() == "derived")

-- Protected metatables.
local locked = setmetatable({}, {__metatable = "locked"})
assert(getmetatable(locked) == "locked")
assert(not pcall(setmetatable, locked, {}))

-- Weak tables drop collected keys.
local weak = setmetatable({}, {__mode = "k"})
do weak[{}] = true end
collectgarbage()
collectgarbage()
assert(next(weak) == nil)
local weakv = setmetatable({}, {__mode = "v"})
weakv[1] = {}
local keep = {}
weakv[2] = keep
collectgarbage()
assert(weakv[1] == nil and weakv[2] == keep)

-- __gc on a userdata proxy, __len on userdata.
local collected = false
do
  local u = newproxy(true)
  getmetatable(u).__gc = function() collected = true end
  getmetatable(u).__len = function() return 7 end
  assert(#u == 7)
end
collectgarbage()
collectgarbage()
assert(collected)

-- Arithmetic metamethods with a number on the left.
local N = setmetatable({}, {__add = function(x, y) return "added" end})
assert(1 + N == "added" and N + 1 == "added")

-- String metatable index.
assert(getmetatable("").__index == string)
print("metatables ok")
