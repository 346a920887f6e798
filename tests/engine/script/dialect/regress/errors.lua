-- Plain Lua 5.1: errors, pcall, xpcall, levels and error objects.
local ok, err = pcall(error, "plain")
assert(not ok and err == "plain")
ok, err = pcall(function() error("with position") end)
assert(not ok and err:match("^.-:%d+: with position$"))
ok, err = pcall(function() error("no position", 0) end)
assert(err == "no position")
local function check(v) if not v then error("caller's fault", 2) end end
local line
ok, err = pcall(function() line = debug.getinfo(1, "l").currentline; check(false) end)
assert(err:match(":(%d+):") == tostring(line))

local obj = {code = 7}
ok, err = pcall(error, obj)
assert(not ok and err == obj and err.code == 7)
ok, err = pcall(error)
assert(not ok and err == nil)

ok, err = pcall(function() local t = nil return t.x end)
assert(err:find("attempt to index local 't' %(a nil value%)"))
ok, err = pcall(function() return 1 + {} end)
assert(err:find("attempt to perform arithmetic on a table value"))
ok, err = pcall(function() return #5 end)
assert(err:find("attempt to get length of a number value"))
ok, err = pcall(function() return {} .. "" end)
assert(err:find("attempt to concatenate a table value"))
ok, err = pcall(function() return {} < 1 end)
assert(err:find("attempt to compare table with number"))
ok, err = pcall(function() undefined_function() end)
assert(err:find("attempt to call global 'undefined_function' %(a nil value%)"))

-- xpcall with a handler, and a traceback.
ok, err = xpcall(function() error("deep") end, function(m) return "handled: " .. m end)
assert(not ok and err:find("^handled: .*deep$"))
ok, err = xpcall(function() error("tb") end, debug.traceback)
assert(err:find("stack traceback"))

-- Nested pcall keeps the outer state intact.
local depth = 0
ok = pcall(function()
  depth = depth + 1
  local inner_ok = pcall(error, "inner")
  assert(not inner_ok)
  depth = depth + 1
end)
assert(ok and depth == 2)

-- Stack overflow is caught.
local function runaway(n) return 1 + runaway(n + 1) end
ok, err = pcall(runaway, 1)
assert(not ok and err:find("stack overflow"))

-- Syntax errors from loadstring.
local f, msg = loadstring("x = ")
assert(f == nil and msg:find("unexpected symbol near '<eof>'"))
f, msg = loadstring("for i = 1 do end")
assert(f == nil and msg:find("',' expected near 'do'"))
f, msg = loadstring("break")
assert(f == nil and msg:find("no loop to break"))
f, msg = loadstring("return return")
assert(f == nil and msg:find("unexpected symbol near 'return'"))

-- assert's message and values.
ok, err = pcall(assert, false, "custom")
assert(err == "custom")
ok, err = pcall(assert, nil)
assert(err == "assertion failed!")
assert(select('#', assert(1, 2, 3)) == 3)

-- tostring/tonumber on odd input do not fail.
assert(tostring(nil) == "nil" and tonumber(nil) == nil)
print("errors ok")
