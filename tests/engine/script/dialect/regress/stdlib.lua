-- Plain Lua 5.1: table, math, os and io libraries.
local t = {5, 2, 8, 1, 9}
table.sort(t)
assert(table.concat(t, ",") == "1,2,5,8,9")
table.sort(t, function(a, b) return a > b end)
assert(table.concat(t, ",") == "9,8,5,2,1")
table.insert(t, 7)
table.insert(t, 1, 0)
assert(t[1] == 0 and t[#t] == 7 and #t == 7)
assert(table.remove(t) == 7 and table.remove(t, 1) == 0 and #t == 5)
assert(table.maxn({1, 2, [10] = 3}) == 10)
assert(unpack({1, 2, 3}) == 1 and select('#', unpack({1, 2, 3})) == 3)
assert(table.concat({}, ",") == "" and table.concat({1, 2, 3}, "", 2, 3) == "23")
local names = {"pear", "Apple", "fig"}
table.sort(names, function(a, b) return a:lower() < b:lower() end)
assert(table.concat(names, " ") == "Apple fig pear")

assert(math.floor(3.7) == 3 and math.ceil(3.2) == 4 and math.floor(-3.5) == -4)
assert(math.max(1, 5, 3) == 5 and math.min(4, 2, 8) == 2)
assert(math.abs(-2) == 2 and math.sqrt(16) == 4 and math.huge > 1e308)
assert(math.fmod(7, 3) == 1 and math.fmod(-7, 3) == -1 and -7 % 3 == 2)
assert(math.pi > 3.14159 and math.pi < 3.1416)
assert(select(2, math.modf(3.25)) == 0.25)
assert(math.floor(2^31 + 0.5) == 2147483648)
local m, e = math.frexp(8)
assert(m == 0.5 and e == 4 and math.ldexp(0.5, 4) == 8)
math.randomseed(42)
for _ = 1, 100 do local r = math.random(1, 6) assert(r >= 1 and r <= 6 and r == math.floor(r)) end
local r = math.random()
assert(r >= 0 and r < 1)
assert(7 / 2 == 3.5 and 2^10 == 1024 and 10 % 3 == 1)
assert(tostring(0/0) ~= tostring(1) and (0/0) ~= (0/0))

assert(type(os.time()) == "number" and type(os.clock()) == "number")
assert(os.date("!%Y-%m-%d %H:%M:%S", 0) == "1970-01-01 00:00:00")
assert(os.time({year = 2000, month = 1, day = 1, hour = 12}) ~= nil)
assert(os.date("!*t", 86400).day == 2)
assert(os.getenv("VELANDRA_SURELY_UNSET_VARIABLE") == nil)

local f = assert(io.tmpfile())
f:write("line one\n", 42, "\n", "3.5 rest\n")
f:seek("set")
assert(f:read("*l") == "line one")
assert(f:read("*n") == 42)
assert(f:read("*n") == 3.5)
assert(f:read("*l") == " rest")
assert(f:read("*l") == nil)
f:seek("set")
local lines = 0
for _ in f:lines() do lines = lines + 1 end
assert(lines == 3)
f:close()
assert(io.type(f) == "closed file" and io.type(io.stdout) == "file" and io.type(1) == nil)
assert(not pcall(f.read, f))
local nofile, msg = io.open("/nonexistent/velandra/file")
assert(nofile == nil and msg:find("No such file"))

assert(type(_G) == "table" and _G._G == _G and _VERSION == "Lua 5.1")
assert(rawequal(t, t) and rawlen == nil)
local count = 0
for k, v in pairs({a = 1, b = 2, 3}) do count = count + 1 end
assert(count == 3)
assert(next({}) == nil)
assert(collectgarbage("count") > 0)
assert(type(package.loaded.string) == "table" and package.loaded._G == _G)
assert(string.len(string.dump(function() return 1 end)) > 0)
-- Stock Lua 5.1 runs a dumped function again; our dialect refuses any precompiled chunk.
local dumped, refusal = loadstring(string.dump(function() return 7 end))
assert((dumped and dumped() == 7) or
       (not dumped and refusal:find("precompiled chunks are not accepted", 1, true)))
print("stdlib ok")
