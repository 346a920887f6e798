// The kit's states and objects over the Lua C API, every raising call kept behind lua_cpcall.
#include "platform/lua/script_kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lua.hpp"

namespace luakit {
namespace {

// Turns Lua C API work into calls that report failure by their return value. An operation that may
// raise fills a Work record and hands it to Protected, whose Trampoline runs the record's body on
// a fresh stack frame and leaves the answers in the same record. Values stay in the Lua registry
// under integer references, each owned by one Object and given back by Release. State and Object
// share an Anchor; closing the state clears it, which turns the remaining objects empty.
// State::Create must install the registry entries before the other calls can rely on them.
void* KitAlloc(void*, void* block, size_t, size_t newSize) {
  if (newSize == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, newSize);
}

// Read when a state is created; a state keeps the allocator it was made with, so a later change
// does not touch it.
AllocFunction g_alloc = KitAlloc;
void* g_allocUser = nullptr;

// The registry key under which a kit state keeps its own State pointer.
char g_ownerKey;

// Plain data handed to a protected body. Bodies run inside lua_cpcall and may
// raise; they must create no C++ object with a destructor, since Lua unwinds
// with longjmp.
struct Work {
  // The body gets the same record it was stored in, so inputs and outputs travel together and
  // nothing has to cross on the Lua stack.
  void (*body)(lua_State*, Work&) = nullptr;
  int table = LUA_REFNIL;  // ref of the table (or function) worked on
  int value = LUA_REFNIL;  // ref of a second value (key, value to set)
  const char* text = nullptr;
  size_t length = 0;
  double number = 0;
  // Holds a boolean value, an index key in RawSet, or in Call the argument count going in and the
  // result count coming out.
  int integer = 0;
  int kind = 0;  // what to push as the value: see PushValue
  // Holds the C function to push, the State pointer in Create, or in RawSet a non-null mark that
  // the key is an index.
  void* pointer = nullptr;
  // A body that stores nothing here leaves LUA_REFNIL, which the callers wrap as a nil value.
  int result = LUA_REFNIL;
  int result2 = LUA_REFNIL;
  // Set by a body that got through its work, to tell "not a table" or "script error" from a Lua
  // failure; Create uses it as an input instead, for the library choice.
  bool ok = false;
};

// Selects which Work field PushValue reads. kValueRef is zero and so the default kind; with the
// default value of LUA_REFNIL it pushes nil.
enum ValueKind { kValueRef, kValueNumber, kValueString, kValueBoolean, kValueNil, kValueFunction };

// Index 1 holds the Work pointer as light userdata. The stack is cleared before the body runs, so
// bodies can count their slots from 1, and returning 0 means their results leave through the
// record alone.
int Trampoline(lua_State* L) {
  Work* work = static_cast<Work*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  work->body(L, *work);
  return 0;
}

// The registry key of the state's Trampoline closure, made once at creation
// so that protected calls need not allocate a closure each time.
char g_trampolineKey;

// Runs work.body in protected mode; false when Lua raised (the error is dropped).
bool Protected(lua_State* L, Work& work) {
  lua_pushlightuserdata(L, &g_trampolineKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  int status;
  // The closure is missing only until Create's own body has stored it, so that first call goes
  // through lua_cpcall.
  if (lua_isfunction(L, -1)) {
    lua_pushlightuserdata(L, &work);
    status = lua_pcall(L, 1, 0, 0);
  } else {
    lua_pop(L, 1);
    status = lua_cpcall(L, Trampoline, &work);
  }
  if (status != 0) {
    // Both call forms leave one error value on failure; popping it restores the caller's stack
    // height.
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// A raw read that does not raise, so it may run outside Protected. LUA_REFNIL and LUA_NOREF are
// negative keys that luaL_ref never hands out, so they read as nil.
void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

// Pushes exactly one value for any kind. The string and function cases allocate and may raise, so
// call it from a protected body.
void PushValue(lua_State* L, const Work& w) {
  switch (w.kind) {
    case kValueRef: PushRef(L, w.value); break;
    case kValueNumber: lua_pushnumber(L, w.number); break;
    case kValueString: lua_pushlstring(L, w.text, w.length); break;
    case kValueBoolean: lua_pushboolean(L, w.integer); break;
    case kValueFunction: lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(w.pointer)); break;
    default: lua_pushnil(L); break;
  }
}

// The anchor outlives the state, and its L turns null when the state closes; test this before
// using a reference.
bool IsLive(const std::shared_ptr<Anchor>& anchor) { return anchor && anchor->L; }

// Runs outside protected mode, so it must not make Lua allocate. Strings are copied with their
// length, which keeps embedded zeros.
std::string ErrorText(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return std::string(text, length);
    }
    case LUA_TNUMBER: {
      char text[64];
      // Formatted here because lua_tolstring would convert the number in place and could raise on
      // allocation; error value 42 gives "42".
      std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, lua_tonumber(L, index));
      return text;
    }
    default: return std::string("(error object is a ") + lua_typename(L, lua_type(L, index)) + " value)";
  }
}

}  // namespace

RunResult RunBuffer(lua_State* L, const char* data, size_t size, const char* chunkName, std::string* error) {
  const int top = lua_gettop(L);
  // Loading and the protected call never raise; the error value is copied
  // out (which may throw) and popped so failures cannot pile up on the stack.
  const bool compiled = luaL_loadbuffer(L, data ? data : "", data ? size : 0, chunkName) == 0;
  // The chunk is called only if it compiled. On either failure the error value is on top, where
  // ErrorText reads it.
  if (!compiled || lua_pcall(L, 0, 0, 0) != 0) {
    std::string text;
    try {
      text = ErrorText(L, -1);
    } catch (...) {
      text = "(error)";
    }
    // Cutting back to the saved height drops the error value and keeps whatever the caller had on
    // the stack.
    lua_settop(L, top);
    if (error) *error = std::move(text);
    return compiled ? RunResult::RunError : RunResult::CompileError;
  }
  lua_settop(L, top);
  return RunResult::Ok;
}

void SetAllocFunction(AllocFunction fn, void* user) {
  // Without a function the user pointer is dropped too, so the kit's allocator is never paired
  // with a stale one.
  g_alloc = fn ? fn : KitAlloc;
  g_allocUser = fn ? user : nullptr;
}

// ---------------------------------------------------------------- State

std::unique_ptr<State> State::Create(bool standardLibraries) {
  lua_State* L = lua_newstate(g_alloc, g_allocUser);
  if (!L) return nullptr;
  std::unique_ptr<State> state(new State());
  state->anchor_ = std::make_shared<Anchor>();
  state->anchor_->L = L;
  // Objects reach the State through this pointer, for instance to make a string or an argument
  // table.
  state->anchor_->owner = state.get();

  Work work;
  work.pointer = state.get();
  work.ok = standardLibraries;
  work.body = [](lua_State* L, Work& w) {
    if (w.ok) luaL_openlibs(L);
    lua_pushlightuserdata(L, &g_ownerKey);
    lua_pushlightuserdata(L, w.pointer);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &g_trampolineKey);
    // Once this entry is stored, Protected finds it and stops using lua_cpcall.
    lua_pushcfunction(L, Trampoline);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // One reference taken and given back creates the registry's free-list
    // slot, so that releasing references later never needs to allocate.
    lua_pushboolean(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, luaL_ref(L, LUA_REGISTRYINDEX));
    // The placeholder is false and not nil, because luaL_ref gives nil no slot and returns
    // LUA_REFNIL.
    lua_pushboolean(L, 0);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  if (!Protected(L, work)) return nullptr;  // the destructor closes L
  state->anchor_->transferRef = work.result;
  return state;
}

// The registry is shared by a state and its coroutines, so any of its threads finds the same
// owner. In a state without the entry the lookup reads nil, and lua_touserdata turns that into
// null.
State* State::FromCState(lua_State* L) {
  if (!L) return nullptr;
  lua_pushlightuserdata(L, &g_ownerKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  State* owner = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return owner;
}

State::~State() {
  if (anchor_ && anchor_->L) {
    lua_State* L = anchor_->L;
    // The anchor is cleared before lua_close, so finalizers that run during the close already see
    // empty objects. companions_ is a member and is destroyed after this body, hence after the
    // close.
    anchor_->L = nullptr;
    anchor_->owner = nullptr;
    lua_close(L);
  }
}

// Takes a new reference to the globals table on each call; a failure gives an empty object, on
// which reads and writes fail in turn.
Object State::GetGlobals() const {
  if (!IsLive(anchor_)) return Object();
  Work work;
  work.body = [](lua_State* L, Work& w) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  if (!Protected(anchor_->L, work)) return Object();
  return Object(anchor_, work.result);
}

// The lookup is raw, so an __index metamethod on the globals table is not consulted.
Object State::GetGlobal(std::string_view name) const { return GetGlobals().GetByName(name); }

bool State::SetGlobal(std::string_view name, const Object& value) {
  Object globals = GetGlobals();
  return globals.SetObject(name, value);
}

// Has its own body because RawSet reads a non-null pointer as the mark of an index key, while here
// the pointer carries the function.
bool State::RegisterFunction(std::string_view name, CFunction fn) {
  if (!IsLive(anchor_) || !fn) return false;
  Work work;
  work.text = name.data();
  work.length = name.size();
  work.kind = kValueFunction;
  work.pointer = reinterpret_cast<void*>(fn);
  work.body = [](lua_State* L, Work& w) {
    lua_pushlstring(L, w.text, w.length);
    PushValue(L, w);
    lua_rawset(L, LUA_GLOBALSINDEX);
  };
  return Protected(anchor_->L, work);
}

RunResult State::RunBuffer(const char* data, size_t size, const char* chunkName, std::string* error) {
  if (!IsLive(anchor_)) {
    if (error) *error = "no script state";
    return RunResult::RunError;
  }
  return luakit::RunBuffer(anchor_->L, data, size, chunkName, error);
}

RunResult State::RunString(std::string_view code, std::string* error) {
  // A string_view need not end in a zero, and Lua wants the chunk name as a C string. The code
  // itself is passed with its size, so a zero byte cuts the name short but not the code.
  const std::string name(code);
  return RunBuffer(code.data(), code.size(), name.c_str(), error);
}

Object State::NewTable() {
  if (!IsLive(anchor_)) return Object();
  Work work;
  work.body = [](lua_State* L, Work& w) {
    lua_newtable(L);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  if (!Protected(anchor_->L, work)) return Object();
  return Object(anchor_, work.result);
}

namespace {
// A reference to the value described by work, or LUA_NOREF when Lua fails.
int MakeValue(const std::shared_ptr<Anchor>& anchor, Work& work) {
  if (!IsLive(anchor)) return LUA_NOREF;
  work.body = [](lua_State* L, Work& w) {
    PushValue(L, w);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  if (!Protected(anchor->L, work)) return LUA_NOREF;
  return work.result;
}
}  // namespace

Object State::Wrap(int ref) const {
  // LUA_NOREF means the value could not be made and gives an empty object; LUA_REFNIL passes and
  // gives a live nil.
  if (ref == LUA_NOREF || !IsLive(anchor_)) return Object();
  return Object(anchor_, ref);
}

Object State::MakeNumber(double value) {
  Work work;
  work.kind = kValueNumber;
  work.number = value;
  return Wrap(MakeValue(anchor_, work));
}

Object State::MakeString(std::string_view value) {
  Work work;
  work.kind = kValueString;
  work.text = value.data();
  work.length = value.size();
  return Wrap(MakeValue(anchor_, work));
}

Object State::MakeBoolean(bool value) {
  Work work;
  work.kind = kValueBoolean;
  work.integer = value ? 1 : 0;
  return Wrap(MakeValue(anchor_, work));
}

Object State::MakeNil() {
  if (!IsLive(anchor_)) return Object();
  // Nil needs no registry slot, so nothing here can fail inside Lua.
  return Object(anchor_, LUA_REFNIL);
}

Object State::FromStack(int index) { return IsLive(anchor_) ? FromStack(anchor_->L, index) : Object(); }

Object State::FromStack(lua_State* L, int index) {
  if (!IsLive(anchor_) || !L) return Object();
  // An index beyond the top counts as nil as well, and neither case needs the transfer slot.
  if (lua_isnoneornil(L, index)) return Object(anchor_, LUA_REFNIL);
  // The protected body runs on a stack frame of its own and cannot see this
  // one, so the value crosses over through a registry slot reserved at
  // creation (writing an existing slot never allocates).
  lua_pushvalue(L, index);
  lua_rawseti(L, LUA_REGISTRYINDEX, anchor_->transferRef);
  Work work;
  work.value = anchor_->transferRef;
  work.body = [](lua_State* L, Work& w) {
    PushRef(L, w.value);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  const bool ok = Protected(L, work);
  // Overwriting the slot lets go of the value, which the collector could otherwise not free. False
  // keeps the key present in the registry, where nil would let a rehash drop it.
  lua_pushboolean(L, 0);
  lua_rawseti(L, LUA_REGISTRYINDEX, anchor_->transferRef);
  return ok ? Object(anchor_, work.result) : Object();
}

// ---------------------------------------------------------------- Object

Object::Object(const Object& other) : anchor_(other.anchor_), ref_(LUA_REFNIL) {
  // Nil and empty objects own no slot, so copying them needs no call into Lua.
  if (!IsLive(anchor_) || other.ref_ == LUA_REFNIL) {
    ref_ = other.ref_;
    return;
  }
  // The copy takes a slot of its own. Two objects sharing one reference would both release it, and
  // the registry could then hand the same slot out twice.
  Work work;
  work.value = other.ref_;
  work.body = [](lua_State* L, Work& w) {
    PushRef(L, w.value);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  if (Protected(anchor_->L, work)) {
    ref_ = work.result;
  } else {
    anchor_.reset();  // could not copy: empty
  }
}

// The slot changes owner without a call into Lua; the source falls back to LUA_REFNIL so that its
// destructor releases nothing.
Object::Object(Object&& other) noexcept : anchor_(std::move(other.anchor_)), ref_(other.ref_) {
  other.ref_ = LUA_REFNIL;
}

Object& Object::operator=(const Object& other) {
  if (this != &other) {
    // The copy is complete before the old value is released; if it cannot be made, this object
    // ends up empty.
    Object copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    // The slot held so far must go back first, since its number is overwritten below.
    Release();
    anchor_ = std::move(other.anchor_);
    ref_ = other.ref_;
    other.ref_ = LUA_REFNIL;
  }
  return *this;
}

Object::~Object() { Release(); }

void Object::Release() {
  // Negative references own no slot. After the state has closed the registry is gone, so there is
  // nothing to give back.
  if (IsLive(anchor_) && ref_ >= 0) luaL_unref(anchor_->L, LUA_REGISTRYINDEX, ref_);
  anchor_.reset();
  ref_ = LUA_REFNIL;
}

bool Object::IsEmpty() const { return !IsLive(anchor_); }

Type Object::GetType() const {
  if (!IsLive(anchor_)) return Type::None;
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  const int type = lua_type(L, -1);
  lua_pop(L, 1);
  // The cast relies on Type using Lua's own numbers: a table is 5 in both.
  return static_cast<Type>(type);
}

const void* Object::Identity() const {
  if (!IsLive(anchor_)) return nullptr;
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  const void* identity = lua_topointer(L, -1);
  lua_pop(L, 1);
  return identity;
}

bool Object::IsNil() const {
  const Type type = GetType();
  return type == Type::None || type == Type::Nil;
}

double Object::GetNumber() const {
  if (!IsLive(anchor_)) return 0;
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  // The type is compared first because lua_tonumber would also accept a string such as "10"; that
  // gives 0 here.
  const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return value;
}

bool Object::GetBoolean() const {
  if (!IsLive(anchor_)) return false;
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  // lua_toboolean is true for anything but nil and false, so the type test keeps a number or a
  // table from reading as true.
  const bool value = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
  lua_pop(L, 1);
  return value;
}

std::string Object::GetString() const {
  if (!IsLive(anchor_)) return std::string();
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  const char* text = nullptr;
  size_t length = 0;
  if (lua_type(L, -1) == LUA_TSTRING) text = lua_tolstring(L, -1, &length);
  // The registry keeps the string alive after the pop, so the copy (which
  // may throw) happens with the Lua stack already balanced.
  lua_pop(L, 1);
  return text ? std::string(text, length) : std::string();
}

namespace {
// Reads table[key] raw into work.result; work.ok false when the first value is no table.
void RawGetBody(lua_State* L, Work& w) {
  PushRef(L, w.table);
  if (!lua_istable(L, -1)) return;
  // Set before the lookup, so a missing key still counts as a successful read: luaL_ref turns the
  // nil into LUA_REFNIL and the caller gets a nil object, not an empty one.
  w.ok = true;
  PushValue(L, w);
  lua_rawget(L, -2);
  w.result = luaL_ref(L, LUA_REGISTRYINDEX);
}
}  // namespace

Object Object::GetByName(std::string_view key) const {
  if (!IsLive(anchor_)) return Object();
  Work work;
  work.table = ref_;
  work.kind = kValueString;
  work.text = key.data();
  work.length = key.size();
  work.body = RawGetBody;
  if (!Protected(anchor_->L, work) || !work.ok) return Object();
  return Object(anchor_, work.result);
}

Object Object::GetByIndex(int index) const {
  if (!IsLive(anchor_)) return Object();
  Work work;
  work.table = ref_;
  work.kind = kValueNumber;
  work.number = index;
  work.body = RawGetBody;
  if (!Protected(anchor_->L, work) || !work.ok) return Object();
  return Object(anchor_, work.result);
}

Object Object::GetByObject(const Object& key) const {
  // References are numbers in one state's registry; a key from another state would name an
  // unrelated value here.
  if (!IsLive(anchor_) || key.anchor_ != anchor_) return Object();
  Work work;
  work.table = ref_;
  work.kind = kValueRef;
  work.value = key.ref_;
  work.body = [](lua_State* L, Work& w) {
    PushRef(L, w.table);
    if (!lua_istable(L, -1)) return;
    w.ok = true;
    PushValue(L, w);
    if (lua_isnil(L, -1)) return;  // a nil key reads as nil
    lua_rawget(L, -2);
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
  };
  if (!Protected(anchor_->L, work) || !work.ok) return Object();
  return Object(anchor_, work.result);
}

int Object::GetCount() const {
  if (!IsLive(anchor_)) return 0;
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  int count = 0;
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      ++count;
      // Only the value is popped, because lua_next needs the key to find the following pair. A
      // table {10, 20, x = 1} counts 3, while GetLength gives 2.
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  return count;
}

int Object::GetLength() const {
  if (!IsLive(anchor_)) return 0;
  lua_State* L = anchor_->L;
  PushRef(L, ref_);
  const int length = lua_istable(L, -1) ? static_cast<int>(lua_objlen(L, -1)) : 0;
  lua_pop(L, 1);
  return length;
}

namespace {
// Shared by the setters. The caller fills in the key and the value; table and body are set here.
// Since a pointer marks an index key, kValueFunction cannot go through this path.
bool RawSet(const std::shared_ptr<Anchor>& anchor, int tableRef, Work& work) {
  if (!IsLive(anchor)) return false;
  work.table = tableRef;
  work.body = [](lua_State* L, Work& w) {
    PushRef(L, w.table);
    if (!lua_istable(L, -1)) return;
    if (w.pointer) {
      lua_pushnumber(L, w.integer);  // index key
    } else {
      lua_pushlstring(L, w.text, w.length);
    }
    PushValue(L, w);
    // The table lies below the key and the value, hence -3. ok is set only afterwards, so a
    // non-table or a raised error reports false.
    lua_rawset(L, -3);
    w.ok = true;
  };
  return Protected(anchor->L, work) && work.ok;
}
}  // namespace

bool Object::SetNumber(std::string_view key, double value) {
  Work work;
  work.text = key.data();
  work.length = key.size();
  work.kind = kValueNumber;
  work.number = value;
  return RawSet(anchor_, ref_, work);
}

bool Object::SetString(std::string_view key, std::string_view value) {
  if (!IsLive(anchor_)) return false;
  // Two texts do not fit the work record's single text slot: make the value first.
  Object text = anchor_->owner ? anchor_->owner->MakeString(value) : Object();
  if (text.IsEmpty()) return false;
  return SetObject(key, text);
}

bool Object::SetBoolean(std::string_view key, bool value) {
  Work work;
  work.text = key.data();
  work.length = key.size();
  work.kind = kValueBoolean;
  work.integer = value ? 1 : 0;
  return RawSet(anchor_, ref_, work);
}

bool Object::SetObject(std::string_view key, const Object& value) {
  // An empty value is accepted and written as nil, which removes the key; a live value of another
  // state is refused, since its reference means nothing here.
  if (IsLive(value.anchor_) && value.anchor_ != anchor_) return false;
  Work work;
  work.text = key.data();
  work.length = key.size();
  work.kind = IsLive(value.anchor_) ? kValueRef : kValueNil;
  work.value = value.ref_;
  return RawSet(anchor_, ref_, work);
}

bool Object::SetNil(std::string_view key) {
  Work work;
  work.text = key.data();
  work.length = key.size();
  work.kind = kValueNil;
  return RawSet(anchor_, ref_, work);
}

bool Object::SetObject(int index, const Object& value) {
  if (IsLive(value.anchor_) && value.anchor_ != anchor_) return false;
  Work work;
  // Any non-null address would do; RawSet only tests it and never reads through it.
  work.pointer = &work;  // marks an index key
  work.integer = index;
  work.kind = IsLive(value.anchor_) ? kValueRef : kValueNil;
  work.value = value.ref_;
  return RawSet(anchor_, ref_, work);
}

void Object::ForEach(const std::function<bool(const Object& key, const Object& value)>& visit) const {
  if (!IsTable()) return;
  // A nil key makes lua_next start at the first pair.
  Object key(anchor_, LUA_REFNIL);
  for (;;) {
    // Checked on each round because the visitor may have closed the state.
    if (!IsLive(anchor_)) return;
    Work work;
    work.table = ref_;
    work.value = key.ref_;
    work.body = [](lua_State* L, Work& w) {
      PushRef(L, w.table);
      if (!lua_istable(L, -1)) return;
      PushRef(L, w.value);
      // At the end lua_next pushes nothing and ok stays false, which ends the walk just as a Lua
      // failure does.
      if (lua_next(L, -2) == 0) return;
      w.result2 = luaL_ref(L, LUA_REGISTRYINDEX);  // the value
      lua_pushvalue(L, -1);
      w.result = luaL_ref(L, LUA_REGISTRYINDEX);  // the key
      w.ok = true;
    };
    if (!Protected(anchor_->L, work) || !work.ok) return;
    // Each round holds the pair in registry references, so the visitor runs with nothing of the
    // walk on the Lua stack. Assigning the key releases the previous one.
    key = Object(anchor_, work.result);
    const Object value(anchor_, work.result2);
    if (!visit(key, value)) return;
  }
}

// Results are cleared first, so a failed call leaves them empty. Script errors are caught by the
// inner lua_pcall, failures of the kit's own steps by Protected.
bool Object::Call(const std::vector<Object>& args, std::vector<Object>* results, std::string* error) const {
  if (results) results->clear();
  if (!IsLive(anchor_)) {
    if (error) *error = "no script state";
    return false;
  }
  for (const Object& arg : args) {
    if (IsLive(arg.anchor_) && arg.anchor_ != anchor_) {
      if (error) *error = "argument of another script state";
      return false;
    }
  }
  // Arguments go over in a table so that the protected body sees plain data.
  Object argTable = anchor_->owner ? anchor_->owner->NewTable() : Object();
  if (argTable.IsEmpty()) {
    if (error) *error = "out of memory";
    return false;
  }
  // An empty or nil argument leaves a hole in the table but keeps its position: for 5, nil, 7
  // slots 1 and 3 are filled, the count is 3, and the body reads slot 2 back as nil.
  for (size_t i = 0; i < args.size(); ++i) argTable.SetObject(static_cast<int>(i + 1), args[i]);

  Work work;
  work.table = ref_;
  work.value = argTable.ref_;
  work.integer = static_cast<int>(args.size());
  work.body = [](lua_State* L, Work& w) {
    PushRef(L, w.value);
    const int argTableIndex = lua_gettop(L);
    // Room for the arguments plus the function itself.
    luaL_checkstack(L, w.integer + 1, "too many arguments");
    PushRef(L, w.table);
    for (int i = 1; i <= w.integer; ++i) lua_rawgeti(L, argTableIndex, i);
    const int base = argTableIndex;
    if (lua_pcall(L, w.integer, LUA_MULTRET, 0) != 0) {
      w.result2 = luaL_ref(L, LUA_REGISTRYINDEX);  // the error value
      return;
    }
    // lua_pcall has replaced the function and arguments by the results, which lie above the
    // argument table. With that table at 1 and the top at 4 there were 3 results.
    const int count = lua_gettop(L) - base;
    lua_createtable(L, count, 0);
    // The new table moves below the results, so each lua_rawseti can pop the top one; counting
    // down from count puts them back in their order.
    lua_insert(L, base + 1);
    for (int i = count; i >= 1; --i) lua_rawseti(L, base + 1, i);
    // The count travels separately because the length of a table with nil results in it would not
    // be reliable.
    w.integer = count;
    w.result = luaL_ref(L, LUA_REGISTRYINDEX);
    w.ok = true;
  };
  if (!Protected(anchor_->L, work)) {
    if (error) *error = "out of memory";
    return false;
  }
  if (!work.ok) {
    // Takes ownership of the error reference even when no text is wanted, so its slot is given
    // back.
    Object message(anchor_, work.result2);
    if (error) {
      lua_State* L = anchor_->L;
      message.Push(L);
      *error = ErrorText(L, -1);
      lua_pop(L, 1);
    }
    return false;
  }
  // Owns the result table in the same way when the caller passed no results vector.
  Object resultTable(anchor_, work.result);
  if (results) {
    for (int i = 1; i <= work.integer; ++i) results->push_back(resultTable.GetByIndex(i));
  }
  return true;
}

void Object::Push(lua_State* L) const {
  // Any thread of the same state shares the registry (coroutines included).
  if (IsLive(anchor_) && L && (anchor_->L == L || State::FromCState(L) == anchor_->owner)) {
    PushRef(L, ref_);
  } else {
    lua_pushnil(L);
  }
}

State* Object::GetState() const { return IsLive(anchor_) ? anchor_->owner : nullptr; }

lua_State* Object::GetCState() const { return IsLive(anchor_) ? anchor_->L : nullptr; }

}  // namespace luakit
