-- Plain Lua 5.1: closures, upvalues, varargs, recursion and tail calls.
local function counter()
  local n = 0
  return function() n = n + 1 return n end, function() return n end
end
local inc, get = counter()
inc() inc()
assert(get() == 2)
local inc2 = counter()
assert(inc2() == 1 and get() == 2)

-- Closures in a loop each see their own iteration's variable.
local fns = {}
for i = 1, 3 do fns[i] = function() return i end end
assert(fns[1]() == 1 and fns[3]() == 3)
local k = 0
local shared = {}
while k < 3 do k = k + 1 local j = k shared[k] = function() j = j + 10 return j end end
assert(shared[1]() == 11 and shared[1]() == 21 and shared[2]() == 12)

-- Upvalues shared between sibling closures and nested functions.
local function outer()
  local x = 1
  local function a() x = x * 2 end
  local function b() return function() return x end end
  return a, b()
end
local dbl, read = outer()
dbl() dbl()
assert(read() == 4)

-- Varargs.
local function pack(...) return {n = select('#', ...), ...} end
local p = pack(1, nil, 3, nil)
assert(p.n == 4 and p[1] == 1 and p[3] == 3 and p[4] == nil)
local function pass(...) return ... end
assert(select('#', pass()) == 0)
assert(select(2, pass('a', 'b', 'c')) == 'b')
local function va_arg_table(...) return arg and arg.n end  -- 5.1 compatibility 'arg' off by default
assert(va_arg_table(1, 2) == nil or va_arg_table(1, 2) == 2)
assert(table.concat({pass(1, 2, 3)}, ',') == '1,2,3')
assert(#{pass(1, 2, 3), 'x'} == 2)

-- Recursion and deep tail calls (no stack growth).
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
assert(fib(20) == 6765)
local function loop(n, acc) if n == 0 then return acc end return loop(n - 1, acc + 1) end
assert(loop(100000, 0) == 100000)

-- Methods and self.
local obj = {v = 5}
function obj:add(n) self.v = self.v + n return self end
obj:add(1):add(2)
assert(obj.v == 8)

-- Multiple assignment evaluates before assigning.
local a, b = 1, 2
a, b = b, a
assert(a == 2 and b == 1)
local t = {}
local i = 1
i, t[i] = i + 1, 20
assert(i == 2 and t[1] == 20)

-- String methods through the string metatable; numbers coerce.
assert(("x"):rep(3) == "xxx" and "10" + 5 == 15 and 10 .. "" == "10")

-- Environments.
local function envf() return y_global end
setfenv(envf, {y_global = 'from env'})
assert(envf() == 'from env' and y_global == nil)
assert(getfenv(envf).y_global == 'from env')

-- loadstring and its own scope.
local chunk = assert(loadstring("local a, b = ... return a * b"))
assert(chunk(6, 7) == 42)
print("closures ok")
