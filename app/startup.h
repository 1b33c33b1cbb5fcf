#pragma once

#include "shell/shell.h"

namespace kivo::app {

// Runs once when the event loop is ready: the menu, then the first window.
void setup(shell::App& app);

// The shell configured with the program's three hooks.
shell::Builder make_builder();

}  // namespace kivo::app
