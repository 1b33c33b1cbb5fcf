// A private Xvfb display for one test process, so that tests never share windows or focus.
#pragma once

#include <sys/types.h>

#include <expected>
#include <string>

namespace kivo::e2e {

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number and exports DISPLAY.
  static std::expected<PrivateDisplay, std::string> start();
  PrivateDisplay(PrivateDisplay&& other) noexcept;
  PrivateDisplay& operator=(PrivateDisplay&&) = delete;
  ~PrivateDisplay();

  const std::string& name() const { return name_; }

 private:
  PrivateDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace kivo::e2e
