-- Plain Lua 5.1: coroutines, generators and errors inside them.
local co = coroutine.create(function(a, b)
  local c = coroutine.yield(a + b)
  local d, e = coroutine.yield(c * 2)
  return d + e
end)
local ok, v = coroutine.resume(co, 1, 2)
assert(ok and v == 3)
ok, v = coroutine.resume(co, 10)
assert(ok and v == 20)
assert(coroutine.status(co) == "suspended")
ok, v = coroutine.resume(co, 3, 4)
assert(ok and v == 7)
assert(coroutine.status(co) == "dead")
ok, v = coroutine.resume(co)
assert(not ok and v == "cannot resume dead coroutine")

-- Generators with wrap.
local function range(n)
  return coroutine.wrap(function() for i = 1, n do coroutine.yield(i) end end)
end
local sum = 0
for i in range(100) do sum = sum + i end
assert(sum == 5050)

-- Errors inside a coroutine come back from resume.
local bad = coroutine.create(function() local x = nil return x.y end)
ok, v = coroutine.resume(bad)
assert(not ok and v:find("attempt to index local 'x'"))
assert(coroutine.status(bad) == "dead")

-- wrap propagates errors to the caller.
local w = coroutine.wrap(function() error("boom") end)
ok, v = pcall(w)
assert(not ok and v:find("boom"))

-- running and isyieldable-less 5.1 API.
local main = coroutine.running()
assert(main == nil)
local inner
local c2 = coroutine.create(function() inner = coroutine.running() end)
coroutine.resume(c2)
assert(inner == c2)

-- Yield across pcall is not allowed in 5.1.
local c3 = coroutine.create(function() return pcall(coroutine.yield, 1) end)
ok, v = coroutine.resume(c3)
assert(ok)

-- Producer / consumer.
local producer = coroutine.create(function()
  for _, word in ipairs({"a", "b", "c"}) do coroutine.yield(word) end
  return nil
end)
local words = {}
while true do
  local _, word = coroutine.resume(producer)
  if not word then break end
  words[#words + 1] = word
end
assert(table.concat(words) == "abc")
print("coroutines ok")
