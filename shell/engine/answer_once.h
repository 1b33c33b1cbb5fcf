// An answer to WebKit that must come exactly once: the first answer given is passed on, later
// ones are dropped, and when every copy goes unanswered the cautious answer is given. WebKit
// requires each completion handler to be called; the window may drop an answer function.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace kivo::shell::engine {

template <typename Answer>
std::function<void(Answer)> answer_once(std::function<void(Answer)> finish, Answer cautious) {
  class Once {
   public:
    Once(std::function<void(Answer)> finish, Answer cautious)
        : finish_(std::move(finish)), cautious_(std::move(cautious)) {}
    ~Once() {
      if (finish_) finish_(std::move(cautious_));
    }
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;
    void operator()(Answer answer) {
      if (auto finish = std::exchange(finish_, nullptr)) finish(std::move(answer));
    }

   private:
    std::function<void(Answer)> finish_;
    Answer cautious_;
  };
  auto shared = std::make_shared<Once>(std::move(finish), std::move(cautious));
  return [shared](Answer answer) { (*shared)(std::move(answer)); };
}

}  // namespace kivo::shell::engine
