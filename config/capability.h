#pragma once

#include <vector>

#include "shell/bridge/permissions.h"

namespace kivo::config {

// The one grant of the build: the connection windows' local pages get the shell's read-mostly
// default set. The main window is deliberately absent.
std::vector<shell::bridge::Capability> capabilities();

}  // namespace kivo::config
