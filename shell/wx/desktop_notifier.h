// Desktop notifications through the system's notification service: org.freedesktop.Notifications
// on the session bus (*_linux.cpp), the user notification center on macOS (*_mac.mm).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/context.h"

namespace kivo::shell::wx {

struct DesktopNotification {
  std::string title;
  std::string body;  // plain text
  // A button with this label, when the service shows buttons; "" for none.
  std::string action_label;
  // Runs on the main thread when the user clicks the button or the notification itself.
  std::function<void()> on_action;
};

class DesktopNotifier {
 public:
  static std::unique_ptr<DesktopNotifier> create(const PackageInfo& package);
  // Shows the notification; when no notification service takes it, runs `unreachable` instead,
  // later, on the main thread.
  virtual void show(DesktopNotification notification, std::function<void()> unreachable) = 0;
  virtual ~DesktopNotifier() = default;
};

}  // namespace kivo::shell::wx
