// Deletion put off to a safe point of the frame, for objects whose own code may still be running when they are
// asked to go (a button that deletes its own panel, a script that unloads the level that called it).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace util {

// Holds what is queued until Flush, which the frame calls where no object's code is on the stack.
//
// Invariants:
// - Everything queued is destroyed (or run) exactly once: by Flush, or by the deleter's own destructor.
//   Queuing takes ownership: DeleteLater moves the unique_ptr in, so the caller is left with null and cannot
//   queue the same object again; a null pointer or an empty callable is ignored. Raw pointers are not
//   accepted, so nothing owned elsewhere can be queued.
// - Items go in the order they were queued.
// - What is queued while a flush runs (a destructor queuing its children) is done by that same flush, in
//   rounds: each round takes the queue as it stood, so queuing never disturbs the round being destroyed.
//   After kMaxRounds rounds the rest waits for the next Flush, so a chain that keeps queuing cannot hold
//   the frame forever.
// - Flush called from inside a flush (a destructor flushing) does nothing; the running flush goes on.
// Callables must not throw. Not thread-safe: the deleter belongs to the thread that runs the frame.
class DeferredDeleter {
 public:
  static constexpr int kMaxRounds = 64;

  DeferredDeleter() = default;
  // Flushes until nothing is left queued.
  ~DeferredDeleter();
  DeferredDeleter(const DeferredDeleter&) = delete;
  DeferredDeleter& operator=(const DeferredDeleter&) = delete;

  template <typename T>
  void DeleteLater(std::unique_ptr<T> object) {
    if (object) queue_.push_back(std::make_unique<Owned<T>>(std::move(object)));
  }
  // Runs action at the flush; for objects a unique_ptr cannot hold (released through their own owner).
  void CallLater(std::function<void()> action);

  // Destroys and runs what is queued; returns how many items went.
  size_t Flush();

  size_t Pending() const { return queue_.size(); }
  bool IsFlushing() const { return flushing_; }

 private:
  // One queued item; destroying it destroys the object it owns.
  struct Item {
    virtual ~Item() = default;
    virtual void Run() {}
  };
  template <typename T>
  struct Owned final : Item {
    explicit Owned(std::unique_ptr<T> o) : object(std::move(o)) {}
    std::unique_ptr<T> object;
  };
  struct Call final : Item {
    explicit Call(std::function<void()> a) : action(std::move(a)) {}
    void Run() override { action(); }
    std::function<void()> action;
  };

  std::vector<std::unique_ptr<Item>> queue_;
  bool flushing_ = false;
};

}  // namespace util
