// Deferred deletion: the queue and its flush in rounds.
#include "engine/core/base/lifetime/deferred_deleter.h"

namespace util {

DeferredDeleter::~DeferredDeleter() {
  // Whatever a last flush leaves (a chain longer than its rounds) goes too: nothing queued may leak.
  while (!queue_.empty() && !flushing_) Flush();
}

void DeferredDeleter::CallLater(std::function<void()> action) {
  if (action) queue_.push_back(std::make_unique<Call>(std::move(action)));
}

size_t DeferredDeleter::Flush() {
  if (flushing_) return 0;
  flushing_ = true;
  size_t done = 0;
  for (int round = 0; round < kMaxRounds && !queue_.empty(); ++round) {
    // Taken out whole: items queued while this round is destroyed land in the emptied queue_, never in the
    // vector being walked.
    std::vector<std::unique_ptr<Item>> batch;
    batch.swap(queue_);
    for (std::unique_ptr<Item>& item : batch) {
      item->Run();
      item.reset();
      ++done;
    }
  }
  flushing_ = false;
  return done;
}

}  // namespace util
