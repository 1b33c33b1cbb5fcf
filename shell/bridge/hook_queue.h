// Runs the program's hooks one at a time. A hook can spin a nested event loop (a dialog, a wait);
// a page call or menu event that arrives meanwhile waits for the running hook to finish instead
// of running inside it.
#pragma once

#include <deque>
#include <functional>

namespace kivo::shell::bridge {

class HookQueue {
 public:
  using Job = std::function<void()>;
  // `post` schedules a function on the event loop, after the events already queued.
  explicit HookQueue(std::function<void(Job)> post);

  // Runs the job now when no hook is running; otherwise queues it.
  void submit(Job job);
  bool running() const { return running_; }

 private:
  void run(const Job& job);
  void run_next();

  std::function<void(Job)> post_;
  std::deque<Job> waiting_;
  bool running_ = false;
  bool drain_posted_ = false;
};

}  // namespace kivo::shell::bridge
