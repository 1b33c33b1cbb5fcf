// The page-library operations' view of the running wx application.
#pragma once

#include "shell/bridge/page_library_ops.h"

namespace kivo::shell::wx {

class ShellApp;

// An adapter between the toolkit-free operations and wx: callers see labels, plain facts and list
// positions, never a frame or a wx display number.
class WxOperationHost final : public bridge::OperationHost {
 public:
  explicit WxOperationHost(ShellApp& app) : app_(app) {}

  const PackageInfo& package() const override;
  std::string shell_version() const override;
  std::vector<std::string> window_labels() const override;
  std::optional<bridge::WindowFacts> window_facts(std::string_view label) const override;
  bool dark_theme() const override;
  bridge::Point cursor_position() const override;
  std::vector<bridge::MonitorFacts> monitors() const override;
  // The position counts in monitors() as it is now; plugging a display in or out can make a kept
  // one stale.
  std::optional<std::size_t> monitor_at(bridge::Point logical) const override;
  void toggle_maximize(std::string_view label) override;
  void post_script(std::string_view label, std::string script) override;
  bool shows_own_pages(std::string_view label) const override;
  bridge::EventListeners& listeners() override;
  store::UserEnvironment environment() const override;
  std::filesystem::path working_directory() const override;

 private:
  // Not owned: the application must outlive this object.
  ShellApp& app_;
};

}  // namespace kivo::shell::wx
