// Fuzz helper: limits on a Lua state that runs fuzzer input, so that a script like
// string.rep('x', 2^30) fails with Lua's memory error and an endless loop, or library work that
// would never finish inside one instruction, stops with an error, instead of exhausting the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/script/scripthelper.h"
#include "lua.hpp"

namespace fuzz_support {

constexpr size_t kMemoryCap = 32u << 20;

namespace detail {
inline size_t g_inUse = 0;
inline int g_steps = 0;
inline int g_stepLimit = 0;

inline void* CappedAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
  if (newSize > oldSize && g_inUse + (newSize - oldSize) > kMemoryCap) return nullptr;
  void* result = script::ScriptAlloc(ud, block, oldSize, newSize);
  // Several capped states may be alive at once: the count never drops below zero.
  if (newSize == 0 || result) g_inUse = (block ? (g_inUse > oldSize ? g_inUse - oldSize : 0) : g_inUse) + newSize;
  return result;
}

inline size_t g_charged = 0;
inline bool g_raising = false;

[[noreturn]] inline void RaiseStepLimit(lua_State* L) {
  // Building the message charges work too.
  g_raising = true;
  lua_pushstring(L, "step limit");
  g_raising = false;
  lua_error(L);
  std::abort();
}

inline void CountHook(lua_State* L, lua_Debug*) {
  if (++g_steps > g_stepLimit) RaiseStepLimit(L);
}

// The library's work inside one instruction (matching, shifting, copying) counts too.
inline void CountCharge(lua_State* L, void*, size_t steps) {
  if (g_raising) return;
  g_charged += steps;
  if (g_charged >= 100) {
    g_steps += static_cast<int>(g_charged / 100);
    g_charged %= 100;
  }
  if (g_steps > g_stepLimit) RaiseStepLimit(L);
}
}  // namespace detail

// Caps the state's memory for the rest of its life (one capped state at a time), and stops any
// script after stepLimit counts of 100 instructions until StopCountingSteps. newproxy goes: Lua
// runs finalisers with hooks off, so a finaliser that loops (while the state closes, say) would
// escape every step limit.
inline void CapState(lua_State* L, int stepLimit) {
  lua_pushnil(L);
  lua_setglobal(L, "newproxy");
  detail::g_inUse = 0;
  lua_setallocf(L, detail::CappedAlloc, nullptr);
  detail::g_inUse = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024;
  detail::g_steps = 0;
  detail::g_charged = 0;
  detail::g_stepLimit = stepLimit;
  lua_sethook(L, detail::CountHook, LUA_MASKCOUNT, 100);
  lua_setcharge(L, detail::CountCharge, nullptr);
}

// Lifts the step limit for the state's later calls; the memory cap stays. A state that only has
// to be read and closed keeps its limit instead: script code can still run while it closes.
inline void StopCountingSteps(lua_State* L) {
  lua_sethook(L, nullptr, 0, 0);
  lua_setcharge(L, nullptr, nullptr);
}

// The game's step budget for data files is sized for real content: input that would not finish
// (or that reaches outside) within a capped state without the outside libraries is not handed
// on, so slow inputs cost the fuzzer no time.
inline bool DataFinishesWhenCapped(const uint8_t* data, size_t size) {
  script::StatePtr state = script::CreateState();
  if (!state) return false;
  lua_State* L = state->GetCState();
  CapState(L, 2000);
  std::string error;
  state->RunString("os = nil; io = nil; package = nil; require = nil; loadfile = nil; dofile = nil; debug = nil", &error);
  return state->RunBuffer(reinterpret_cast<const char*>(data), size, nullptr, &error) == luakit::RunResult::Ok;
}

}  // namespace fuzz_support
