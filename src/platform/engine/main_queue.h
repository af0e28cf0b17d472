#pragma once
// MainQueue: work posted from any thread (ad network callbacks, the scene loader) and run on the
// main thread at the start of the next frame, in the order it was posted.
#include <functional>
#include <mutex>
#include <vector>

namespace pb {

class MainQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }

  // Runs everything posted so far. Work posted while draining waits for the next call, so a
  // callback that posts again cannot starve the frame.
  void Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& work : batch) work();
  }

  bool IsEmpty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace pb
