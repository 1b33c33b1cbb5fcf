#include "shell/bridge/hook_queue.h"

#include <utility>

namespace kivo::shell::bridge {

HookQueue::HookQueue(std::function<void(Job)> post) : post_(std::move(post)) {}

void HookQueue::submit(Job job) {
  if (running_ || !waiting_.empty()) {
    waiting_.push_back(std::move(job));
    return;
  }
  run(job);
}

void HookQueue::run(const Job& job) {
  running_ = true;
  struct Reset {
    HookQueue& queue;
    ~Reset() { queue.running_ = false; }
  } reset{*this};
  job();
  // The queued jobs run later, from the loop, so that the stack unwinds first.
  if (!waiting_.empty() && !drain_posted_) {
    drain_posted_ = true;
    post_([this] { run_next(); });
  }
}

void HookQueue::run_next() {
  drain_posted_ = false;
  if (running_ || waiting_.empty()) return;
  Job job = std::move(waiting_.front());
  waiting_.pop_front();
  run(job);
}

}  // namespace kivo::shell::bridge
