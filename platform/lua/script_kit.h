// A thin kit over the Lua C API: owned script states and references to script values.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace luakit {

using CFunction = int (*)(lua_State*);
using AllocFunction = void* (*)(void* user, void* block, size_t oldSize, size_t newSize);

// The allocation function given to states created from now on (process-wide).
// A null function restores the kit's own (realloc/free).
void SetAllocFunction(AllocFunction fn, void* user);

// The Lua value types, numbered as lua.h numbers them; None for an empty object.
enum class Type : int {
  None = -1,
  Nil = 0,
  Boolean = 1,
  LightUserData = 2,
  Number = 3,
  String = 4,
  Table = 5,
  Function = 6,
  UserData = 7,
  Thread = 8,
};

class State;
class Object;

// Shared between a state and every object referring into it, so an object
// that outlives its state turns empty instead of touching a closed state.
struct Anchor {
  lua_State* L = nullptr;
  State* owner = nullptr;
  int transferRef = -2;  // registry slot used to carry stack values into protected calls
};

enum class RunResult { Ok, CompileError, RunError };

// Compiles size bytes as one chunk on L (chunkName null: Lua names it "?")
// and calls it with no arguments, dropping its results. On failure *error
// gets the error value as text. The stack is left as it was in every case.
// Safe to call from a C function that Lua is running (L may be a coroutine).
RunResult RunBuffer(lua_State* L, const char* data, size_t size, const char* chunkName, std::string* error);

// Owns one lua_State. Errors never leave the kit as Lua errors: every call
// that may raise runs behind a protected boundary and reports by its result.
class State {
 public:
  // A new state, with the Lua 5.1 standard libraries when asked; null when
  // Lua cannot allocate one.
  static std::unique_ptr<State> Create(bool standardLibraries = true);
  // The kit state that owns L, or null when L was not made by the kit.
  static State* FromCState(lua_State* L);

  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* GetCState() const { return anchor_->L; }

  Object GetGlobals() const;
  Object GetGlobal(std::string_view name) const;
  bool SetGlobal(std::string_view name, const Object& value);
  bool RegisterFunction(std::string_view name, CFunction fn);

  // luakit::RunBuffer on this state.
  RunResult RunBuffer(const char* data, size_t size, const char* chunkName, std::string* error);
  // Same for a piece of source text, named after the text as Lua's dostring does.
  RunResult RunString(std::string_view code, std::string* error);

  Object NewTable();
  Object MakeNumber(double value);
  Object MakeString(std::string_view value);
  Object MakeBoolean(bool value);
  Object MakeNil();

  // The value at a stack index of this state, as an object.
  Object FromStack(int index);
  // The same on L, which must be this state or one of its threads (the L
  // that a C function receives may be a coroutine).
  Object FromStack(lua_State* L, int index);

  const std::shared_ptr<Anchor>& GetAnchor() const { return anchor_; }

  // Keeps `companion` alive until the state has closed, for what the state's
  // allocator or hooks point at (they still run while it closes).
  void KeepUntilClosed(std::shared_ptr<void> companion) { companions_.push_back(std::move(companion)); }

 private:
  State() = default;
  Object Wrap(int ref) const;
  std::shared_ptr<Anchor> anchor_;
  std::vector<std::shared_ptr<void>> companions_;
};

// A reference to one script value. Empty (bound to no live state) behaves as
// nil: type tests are false, getters give their neutral value and reads of
// fields give empty objects.
class Object {
 public:
  Object() = default;
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  bool IsEmpty() const;
  Type GetType() const;
  bool IsNil() const;  // also true when empty
  bool IsBoolean() const { return GetType() == Type::Boolean; }
  bool IsNumber() const { return GetType() == Type::Number; }  // strings never count
  bool IsString() const { return GetType() == Type::String; }  // numbers never count
  bool IsTable() const { return GetType() == Type::Table; }
  bool IsFunction() const { return GetType() == Type::Function; }
  bool IsUserData() const { return GetType() == Type::UserData || GetType() == Type::LightUserData; }

  // The same address for the same table, function, thread or userdata (so a
  // walk can tell a table it has met before); null for other values.
  const void* Identity() const;

  // No conversion between types: another type gives 0, false or "".
  double GetNumber() const;
  bool GetBoolean() const;
  std::string GetString() const;  // the bytes as they are, zeros included

  // Raw reads (no metamethods). Not a table: an empty object; a missing key: nil.
  Object GetByName(std::string_view key) const;
  Object GetByIndex(int index) const;
  Object GetByObject(const Object& key) const;
  // Every key/value pair of a table, array part and named keys alike; 0 otherwise.
  int GetCount() const;
  // The length operator's result for a table (border of the array part); 0 otherwise.
  int GetLength() const;

  // Raw writes into a table; false when this is not a table or Lua fails.
  bool SetNumber(std::string_view key, double value);
  bool SetString(std::string_view key, std::string_view value);
  bool SetBoolean(std::string_view key, bool value);
  bool SetObject(std::string_view key, const Object& value);
  bool SetNil(std::string_view key);
  bool SetObject(int index, const Object& value);

  // Walks the table's pairs in Lua's order; the visitor returns false to stop.
  // The table must not get new keys during the walk (Lua's own rule for next).
  void ForEach(const std::function<bool(const Object& key, const Object& value)>& visit) const;

  // Calls the value in protected mode. Results go to *results when given.
  bool Call(const std::vector<Object>& args, std::vector<Object>* results, std::string* error) const;

  // Pushes the value on L, which must be its state or one of that state's
  // threads (nil otherwise, and when empty). The caller needs a free slot.
  void Push(lua_State* L) const;

  State* GetState() const;
  lua_State* GetCState() const;

 private:
  friend class State;
  Object(std::shared_ptr<Anchor> anchor, int ref) : anchor_(std::move(anchor)), ref_(ref) {}
  void Release();

  std::shared_ptr<Anchor> anchor_;
  int ref_ = -1;  // LUA_REFNIL
};

}  // namespace luakit
